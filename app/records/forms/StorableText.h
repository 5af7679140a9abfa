#pragma once
// Text the string fields of a records file can hold: GBK characters only, at
// most the field's size in GBK bytes. The details page cuts typed text to
// the field's size quietly, as a full text box takes no more; characters GBK
// cannot write are taken out and named to the user (UnstorableWarning), so
// that none is lost without a word.

#include <QStringList>
#include <QValidator>

// The characters of text that GBK cannot write, each once, in the order they
// first occur (a character outside the basic plane as one, both halves of
// its surrogate pair together).
QStringList UnstorableCharacters(const QString &text);

// text without the characters GBK cannot write.
QString WithoutUnstorable(const QString &text);

// Text a string field can store: without the characters GBK cannot write,
// cut to maxBytes of GBK at a whole character (no limit when maxBytes is 0).
QString StorableText(const QString &text, int maxBytes);

// The warning that the characters cannot be stored in the field labelled
// field (its label without the colon), and were taken out.
QString UnstorableWarning(const QString &field, const QStringList &characters);

// A line edit's limit in GBK bytes: typed or pasted text is cut to what the
// field holds, so 32 bytes take 16 Chinese characters or 32 Latin ones.
// Characters GBK cannot write count as two bytes and are left in, for the
// page to name them when it takes them out.
class GbkLimitValidator : public QValidator {
public:
    GbkLimitValidator(int maxBytes, QObject *parent) : QValidator(parent), m_maxBytes(maxBytes) {}
    State validate(QString &input, int &pos) const override;

private:
    int m_maxBytes;
};
