#include "KvrPages.h"

#include "KvrFile.h"
#include "StoreError.h"

// SHA-1 block by block, below the EVP interface OpenSSL 3.0 deprecates it
// in favour of, for the rounds of key derivation.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace kvr {

namespace {

const char PlainHeader[16] = "SQLite format 3";  // with its NUL: 16 bytes
constexpr int SaltSize = 16;
constexpr int KeySize = 32;
constexpr int IvSize = 16;
constexpr int HmacSize = 20;
constexpr int ReserveSize = 48;  // IV and HMAC, rounded up to whole AES blocks
constexpr unsigned char HmacSaltMask = 0x3a;
constexpr int HmacKdfIterations = 2;
// Limits of what a schema may take: far beyond what the program makes.
constexpr int MaxSchemaPages = 4096;
constexpr qint64 MaxSchemaBytes = 4 * 1024 * 1024;

[[noreturn]] void Damaged(const QString &cause) { throw StoreFailure(StoreError::Kind::Damaged, cause); }
[[noreturn]] void NotKelo(const QString &cause) { throw StoreFailure(StoreError::Kind::NotKelo, cause); }

quint32 Be16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        Damaged(QStringLiteral("a page is cut short"));
    return quint32(quint8(b[at])) << 8 | quint8(b[at + 1]);
}

quint32 Be32(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        Damaged(QStringLiteral("a page is cut short"));
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
           | quint8(b[at + 3]);
}

// A SQLite varint at `at`, which moves past it.
quint64 Varint(const QByteArray &b, qsizetype &at, qsizetype end)
{
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end || at >= b.size())
            Damaged(QStringLiteral("a number runs past its cell"));
        const quint8 byte = quint8(b[at++]);
        if (i == 8)
            return value << 8 | byte;
        value = value << 7 | (byte & 0x7f);
        if (!(byte & 0x80))
            return value;
    }
    return value;
}

QByteArray Pbkdf2(const QByteArray &secret, const QByteArray &salt, int rounds)
{
    return Pbkdf2HmacSha1(secret, salt, rounds, KeySize);
}

// The HMAC-SHA1 SQLCipher keeps in a page's reserve: over the enciphered
// bytes and the IV, then the page number, little-endian.
QByteArray PageHmac(const QByteArray &hmacKey, const char *data, int size, quint32 number)
{
    const unsigned char pageNumber[4] = {quint8(number), quint8(number >> 8), quint8(number >> 16),
                                         quint8(number >> 24)};
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr),
                                                          EVP_MAC_free);
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr,
                                                                  EVP_MAC_CTX_free);
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0),
                                 OSSL_PARAM_construct_end()};
    QByteArray out(HmacSize, '\0');
    size_t length = 0;
    if (!ctx
        || EVP_MAC_init(ctx.get(), reinterpret_cast<const unsigned char *>(hmacKey.constData()),
                        size_t(hmacKey.size()), params)
               != 1
        || EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char *>(data), size_t(size)) != 1
        || EVP_MAC_update(ctx.get(), pageNumber, sizeof pageNumber) != 1
        || EVP_MAC_final(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length,
                         size_t(out.size()))
               != 1
        || length != HmacSize)
        throw KeloError(QStringLiteral("数据库操作失败。"),
                        QStringLiteral("a page's check could not be computed"));
    return out;
}

}  // namespace

// PBKDF2 (RFC 8018) with HMAC-SHA1. The HMAC's inner and outer hash states
// after the padded key are computed once, so each round is two SHA-1 blocks
// on copies of them: OpenSSL 3.0's own PBKDF2 sets up a new HMAC context
// every round and takes several times as long, which a protected file pays
// at every open.
QByteArray Pbkdf2HmacSha1(const QByteArray &secret, const QByteArray &salt, int rounds, int length)
{
    constexpr int BlockSize = SHA_CBLOCK, DigestSize = SHA_DIGEST_LENGTH;
    unsigned char key[BlockSize] = {};
    if (secret.size() > BlockSize)
        SHA1(reinterpret_cast<const unsigned char *>(secret.constData()), size_t(secret.size()), key);
    else
        memcpy(key, secret.constData(), size_t(secret.size()));
    SHA_CTX inner, outer;
    unsigned char pad[BlockSize];
    SHA1_Init(&inner);
    for (int i = 0; i < BlockSize; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA1_Update(&inner, pad, BlockSize);
    SHA1_Init(&outer);
    for (int i = 0; i < BlockSize; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA1_Update(&outer, pad, BlockSize);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);

    auto hmac = [&](const unsigned char *data, size_t size, unsigned char *out) {
        SHA_CTX ctx = inner;
        SHA1_Update(&ctx, data, size);
        SHA1_Final(out, &ctx);
        ctx = outer;
        SHA1_Update(&ctx, out, DigestSize);
        SHA1_Final(out, &ctx);
        OPENSSL_cleanse(&ctx, sizeof ctx);
    };
    QByteArray derived;
    for (quint32 block = 1; derived.size() < length; ++block) {
        QByteArray first = salt;
        first.append(char(block >> 24))
            .append(char(block >> 16))
            .append(char(block >> 8))
            .append(char(block));
        unsigned char u[DigestSize], t[DigestSize];
        hmac(reinterpret_cast<const unsigned char *>(first.constData()), size_t(first.size()), u);
        memcpy(t, u, DigestSize);
        for (int round = 1; round < rounds; ++round) {
            hmac(u, DigestSize, u);
            for (int i = 0; i < DigestSize; ++i)
                t[i] ^= u[i];
        }
        derived.append(reinterpret_cast<const char *>(t),
                       std::min<qsizetype>(DigestSize, length - derived.size()));
        OPENSSL_cleanse(u, sizeof u);
        OPENSSL_cleanse(t, sizeof t);
    }
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    return derived;
}

QByteArray RawKeyMaterial(const QByteArray &key) { return "x'" + key.toHex() + "'"; }

FilePages::FilePages(const QString &fileName) : m_file(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw KeloError(QStringLiteral("无法打开数据库文件。"), m_file.errorString());
    m_size = m_file.size();
    const QByteArray head = m_file.read(100);
    if (head.size() >= 16 && head.left(16) == QByteArray(PlainHeader, 16)) {
        if (head.size() < 100)
            Damaged(QStringLiteral("the header is cut short"));
        const quint32 size = Be16(head, 16);
        m_pageSize = size == 1 ? 65536 : int(size);
        if (m_pageSize < 512 || (m_pageSize & (m_pageSize - 1)) != 0)
            Damaged(QStringLiteral("the header names no page size"));
        m_usable = m_pageSize - quint8(head[20]);
        if (m_usable < 480)
            Damaged(QStringLiteral("the header leaves too little of a page"));
    } else {
        m_enciphered = true;
        m_pageSize = CipherPageSize;
        m_usable = CipherPageSize - ReserveSize;
        if (head.size() < SaltSize || m_size < CipherPageSize)
            Damaged(QStringLiteral("cut short before its first page"));
        m_salt = head.left(SaltSize);
    }
}

QByteArray FilePages::KeyFor(const QByteArray &keyMaterial, int kdfIterations)
{
    const QByteArray key = Pbkdf2(keyMaterial, m_salt, kdfIterations);
    QByteArray hmacSalt = m_salt;
    for (char &c : hmacSalt)
        c = char(quint8(c) ^ HmacSaltMask);
    const QByteArray hmacKey = Pbkdf2(key, hmacSalt, HmacKdfIterations);
    const QByteArray first = rawPage(1);
    const int size = m_pageSize - SaltSize - ReserveSize;
    const QByteArray expected = first.mid(SaltSize + size + IvSize, HmacSize);
    const QByteArray got = PageHmac(hmacKey, first.constData() + SaltSize, size + IvSize, 1);
    if (CRYPTO_memcmp(expected.constData(), got.constData(), HmacSize) != 0)
        return {};
    return key;
}

void FilePages::UseKey(const QByteArray &key)
{
    m_key = key;
    QByteArray hmacSalt = m_salt;
    for (char &c : hmacSalt)
        c = char(quint8(c) ^ HmacSaltMask);
    m_hmacKey = Pbkdf2(key, hmacSalt, HmacKdfIterations);
}

QByteArray FilePages::decrypt(quint32 number, const QByteArray &raw) const
{
    const int offset = number == 1 ? SaltSize : 0;
    const int size = m_pageSize - offset - ReserveSize;
    const char *in = raw.constData() + offset;
    const QByteArray iv = raw.mid(offset + size, IvSize);
    const QByteArray check = raw.mid(offset + size + IvSize, HmacSize);
    const QByteArray got = PageHmac(m_hmacKey, in, size + IvSize, number);
    if (CRYPTO_memcmp(check.constData(), got.constData(), HmacSize) != 0)
        Damaged(QStringLiteral("page %1 fails its check").arg(number));
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    QByteArray plain(size + 16, '\0');
    int written = 0, last = 0;
    if (!ctx
        || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                              reinterpret_cast<const unsigned char *>(m_key.constData()),
                              reinterpret_cast<const unsigned char *>(iv.constData()))
               != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &written,
                             reinterpret_cast<const unsigned char *>(in), size)
               != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + written, &last)
               != 1
        || written + last != size)
        Damaged(QStringLiteral("page %1 does not decipher").arg(number));
    plain.truncate(size);
    return number == 1 ? QByteArray(PlainHeader, SaltSize) + plain : plain;
}

QByteArray FilePages::rawPage(quint32 number)
{
    if (number == 0)
        Damaged(QStringLiteral("page 0 is named"));
    const qint64 offset = qint64(number - 1) * m_pageSize;
    if (offset + m_pageSize > m_size)
        Damaged(QStringLiteral("page %1 lies beyond the end of the file").arg(number));
    if (!m_file.seek(offset))
        Damaged(m_file.errorString());
    const QByteArray raw = m_file.read(m_pageSize);
    if (raw.size() != m_pageSize)
        Damaged(QStringLiteral("page %1 is cut short").arg(number));
    return raw;
}

QByteArray FilePages::page(quint32 number)
{
    const QByteArray raw = rawPage(number);
    return m_enciphered ? decrypt(number, raw) : raw.left(m_usable);
}

bool FilePages::WalFormat()
{
    const QByteArray first = page(1);
    return quint8(first[18]) == 2 || quint8(first[19]) == 2;
}

std::vector<SchemaRow> FilePages::SchemaRows()
{
    const QByteArray first = page(1);
    if (m_enciphered && (Be16(first, 16) != quint32(CipherPageSize) || quint8(first[20]) != ReserveSize))
        Damaged(QStringLiteral("the deciphered header does not match the file"));
    if (Be32(first, 56) != 1)
        NotKelo(QStringLiteral("the text is not UTF-8"));

    // The payloads of every cell of the table b-tree rooted at page 1.
    std::vector<QByteArray> payloads;
    std::set<quint32> seen;
    std::vector<quint32> todo{1};
    qint64 total = 0;
    const qsizetype U = m_usable;
    while (!todo.empty()) {
        const quint32 number = todo.back();
        todo.pop_back();
        if (!seen.insert(number).second || int(seen.size()) > MaxSchemaPages)
            Damaged(QStringLiteral("the schema's pages loop or run on"));
        const QByteArray p = number == 1 ? first : page(number);
        const qsizetype h = number == 1 ? 100 : 0;
        if (h >= p.size())
            Damaged(QStringLiteral("page %1 is cut short").arg(number));
        const quint8 type = quint8(p[h]);
        if (type != 0x0D && type != 0x05)
            Damaged(QStringLiteral("page %1 is no table page").arg(number));
        const bool leaf = type == 0x0D;
        const quint32 cells = Be16(p, h + 3);
        const qsizetype pointers = h + (leaf ? 8 : 12);
        if (!leaf)
            todo.push_back(Be32(p, h + 8));
        for (quint32 i = 0; i < cells; ++i) {
            qsizetype at = Be16(p, pointers + 2 * i);
            if (at >= U)
                Damaged(QStringLiteral("a cell of page %1 lies outside it").arg(number));
            if (!leaf) {
                todo.push_back(Be32(p, at));
                continue;
            }
            const quint64 size = Varint(p, at, U);
            Varint(p, at, U);  // the row ID
            if (size > quint64(MaxSchemaBytes) || (total += qint64(size)) > MaxSchemaBytes)
                NotKelo(QStringLiteral("the schema is larger than any the program makes"));
            // How much of the payload the page holds, the rest on overflow
            // pages chained from the 4 bytes after it.
            const qsizetype P = qsizetype(size), X = U - 35;
            qsizetype local = P;
            if (P > X) {
                const qsizetype M = ((U - 12) * 32 / 255) - 23, K = M + ((P - M) % (U - 4));
                local = K <= X ? K : M;
            }
            if (at + local > U)
                Damaged(QStringLiteral("a cell of page %1 runs past it").arg(number));
            QByteArray payload = p.mid(at, local);
            if (local < P) {
                quint32 next = Be32(p, at + local);
                while (payload.size() < P) {
                    if (!seen.insert(next).second || int(seen.size()) > MaxSchemaPages)
                        Damaged(QStringLiteral("the schema's pages loop or run on"));
                    const QByteArray overflow = page(next);
                    next = Be32(overflow, 0);
                    payload += overflow.mid(4, std::min<qsizetype>(U - 4, P - payload.size()));
                }
            }
            payloads.push_back(payload);
        }
    }

    std::vector<SchemaRow> rows;
    for (const QByteArray &record : payloads) {
        qsizetype at = 0;
        const qsizetype headerEnd = qsizetype(Varint(record, at, record.size()));
        if (headerEnd > record.size())
            Damaged(QStringLiteral("a schema row's header runs past it"));
        std::vector<quint64> types;
        while (at < headerEnd)
            types.push_back(Varint(record, at, headerEnd));
        if (types.size() < 5)
            NotKelo(QStringLiteral("a schema row has %1 columns").arg(types.size()));
        qsizetype value = headerEnd;
        auto column = [&](quint64 serial, bool *isNull) -> QString {
            *isNull = serial == 0;
            static const qsizetype fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
            qsizetype length = 0;
            bool text = false;
            if (serial < 10)
                length = fixed[serial];
            else if (serial >= 12)
                length = qsizetype((serial - 12) / 2), text = serial % 2 == 1;
            else
                Damaged(QStringLiteral("a schema row holds a reserved kind of value"));
            if (value + length > record.size())
                Damaged(QStringLiteral("a schema row's values run past it"));
            const QByteArray bytes = record.mid(value, length);
            value += length;
            return text ? QString::fromUtf8(bytes) : QString();
        };
        SchemaRow row;
        bool isNull = false;
        row.type = column(types[0], &isNull);
        row.name = column(types[1], &isNull);
        row.table = column(types[2], &isNull);
        column(types[3], &isNull);
        row.sql = column(types[4], &row.sqlIsNull);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace kvr
