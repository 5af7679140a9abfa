#pragma once
// The records the main window works on: the database tdbMain, its cursor
// tblTree in ID order (the group tree) and its cursor tblGrid in list order
// (the member list, the details page and the chart), the privacy switch, and
// the operations that move the two cursors together. Widget-free: the window
// adds what the user sees (pages, the tree's selection, the status bar).

#include "RecordStore.h"
#include "UsersCursor.h"

class RecordSession {
public:
    RecordSession() = default;
    // Closes the file while the cursors still exist, so their views learn it.
    ~RecordSession() { CloseDatabase(); }
    RecordSession(const RecordSession &) = delete;
    RecordSession &operator=(const RecordSession &) = delete;

    RecordStore tdbMain;
    UsersCursor tblTree{tdbMain, UsersCursor::Order::ById};
    UsersCursor tblGrid{tdbMain, UsersCursor::Order::ByName};

    // The privacy switch "显示保密成员(&D)": true shows private members.
    bool DisplayPrivacy() const { return m_displayPrivacy; }
    void SetDisplayPrivacy(bool on) { m_displayPrivacy = on; }

    // Opens the file (tdbMain.OpenDatabase), then both cursors, and moves
    // tblTree to the root. False, with the trouble described, when the file
    // does not open.
    bool OpenDatabase(const QString &fileName, const RecordStore::PasswordPrompt &prompt,
                      RecordStore::OpenMode mode = RecordStore::OpenMode::ReadWrite,
                      StoreError *error = nullptr);
    bool OpenDatabase(const QString &fileName, const QString &password,
                      RecordStore::OpenMode mode = RecordStore::OpenMode::ReadWrite,
                      StoreError *error = nullptr);
    // Closes the file and with it both cursors.
    void CloseDatabase() { tdbMain.CloseDatabase(); }

    // tblGrid := members of the current tblTree record's group (all members
    // for the root), private ones only while shown; then tblGrid goes to the
    // record with the ID of the current tblTree record, or stays on its first
    // row.
    void ApplyGridFilter();
    // tblTree unfiltered while private members are shown, otherwise
    // "(Type>0) OR (Type=0 AND NOT Privacy)"; tblTree goes to the root.
    void ApplyTreeFilter();
    // When tblGrid is editing: post it (the before-post check may refuse with
    // KeloError, leaving it editing), re-read tblTree so that the tree shows
    // a new or renamed member, and move tblGrid to the saved record. When
    // the saved record no longer passes a filter (made private while private
    // members are hidden), tblGrid stays on the row it had, now the next
    // member of the list, and tblTree, when it was on the record, goes to
    // the record's group. Nothing when not editing.
    void SaveRecord();

    // The Sex field of tblGrid as text (SexText, SexFromText); setting it
    // writes the edit buffer.
    static QString tblGridSexGetText(bool sex) { return SexText(sex); }
    void tblGridSexSetText(const QString &text);

private:
    bool openCursors(StoreError *error);
    bool m_displayPrivacy = false;
};
