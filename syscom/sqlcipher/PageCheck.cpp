/*
 * Authenticates and decrypts SQLCipher pages from their raw bytes. PageCipher::init derives the
 * HMAC key from the passphrase and the file's salt and prepares an AES-256-CBC decryption context.
 * After that, isAuthentic recomputes a page's HMAC, and decrypt checks it before decrypting the
 * page in place. Both contexts are reused from page to page, so init must succeed first.
 * FirstForgedPage reads a file in runs of 1024 pages through one PageCipher and returns the first
 * page that fails.
 */
#include "syscom/sqlcipher/PageCheck.h"

#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace vl {

namespace {

constexpr int kKeySize = 32;
constexpr int kSaltSize = 16;
constexpr int kIvSize = 16;
constexpr int kHmacSize = 20;
constexpr int kReserve = 48;  // IV and HMAC, rounded up to the cipher's 16-byte blocks
constexpr unsigned char kHmacSaltMask = 0x3a;
constexpr int kHmacKeyRounds = 2;

}  // namespace

// The HMAC key is derived (PBKDF2-HMAC-SHA1, two rounds) from the database key and the file's
// salt (the first 16 bytes of page 1, which are not encrypted) with every byte XORed with 0x3a.
// The code covers the page's encrypted bytes, its IV and its page number (4 bytes, little endian).
// The page's bytes are encrypted with the database key itself (a raw key: no derivation).
struct PageCipher::State {
    ~State()
    {
        EVP_MAC_CTX_free(mac);
        EVP_MAC_free(hmac);
        EVP_CIPHER_CTX_free(cipher);
    }
    EVP_MAC *hmac = nullptr;
    EVP_MAC_CTX *mac = nullptr;
    EVP_CIPHER_CTX *cipher = nullptr;
    int pageSize = 0;
};

PageCipher::PageCipher() = default;
PageCipher::~PageCipher() = default;

bool PageCipher::init(const QString &key, const char *salt, int pageSize)
{
    // Drops the first two characters and the last one of SqlCipherKey's text and reads the rest as
    // hex; any result other than 32 bytes is refused below.
    const QByteArray rawKey = QByteArray::fromHex(SqlCipherKey(key).chopped(1).mid(2));
    // The page must hold the salt and the reserve with room to spare: a page size of 64 or less is
    // refused.
    if (pageSize <= kSaltSize + kReserve || rawKey.size() != kKeySize)
        return false;
    m_state = std::make_unique<State>();
    m_state->pageSize = pageSize;
    unsigned char hmacSalt[kSaltSize];
    for (int i = 0; i < kSaltSize; ++i)
        hmacSalt[i] = static_cast<unsigned char>(salt[i]) ^ kHmacSaltMask;
    unsigned char hmacKey[kKeySize];
    // Two rounds of PBKDF2-HMAC-SHA1 give a 32-byte HMAC key from the raw key and the masked salt.
    if (PKCS5_PBKDF2_HMAC(rawKey.constData(), kKeySize, hmacSalt, kSaltSize, kHmacKeyRounds, EVP_sha1(), kKeySize, hmacKey)
        != 1)
        return false;
    m_state->hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    m_state->mac = m_state->hmac ? EVP_MAC_CTX_new(m_state->hmac) : nullptr;
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    // The HMAC key is set here once; isAuthentic re-initialises with a null key, which keeps this
    // one.
    if (!m_state->mac || EVP_MAC_init(m_state->mac, hmacKey, kKeySize, params) != 1)
        return false;
    m_state->cipher = EVP_CIPHER_CTX_new();
    // No IV is given yet: decrypt supplies each page's own IV. Padding is off because every
    // encrypted run is a whole number of 16-byte blocks.
    return m_state->cipher
        && EVP_DecryptInit_ex(m_state->cipher, EVP_aes_256_cbc(), nullptr,
                              reinterpret_cast<const unsigned char *>(rawKey.constData()), nullptr)
               == 1
        && EVP_CIPHER_CTX_set_padding(m_state->cipher, 0) == 1;
}

bool PageCipher::isAuthentic(const char *page, quint32 pageNumber)
{
    if (!m_state)
        return false;
    // Page 1 starts with the salt; the encrypted part follows it.
    const int offset = pageNumber == 1 ? kSaltSize : 0;
    const auto *data = reinterpret_cast<const unsigned char *>(page) + offset;
    // For 4096-byte pages, page 2 signs 4096-48+16 = 4064 bytes (4048 encrypted, then the 16-byte
    // IV), and the HMAC follows at byte 4064. Page 1 signs 4048 bytes from byte 16, so its HMAC
    // also starts at byte 4064.
    const int signedSize = m_state->pageSize - offset - kReserve + kIvSize;
    const unsigned char number[4] = {static_cast<unsigned char>(pageNumber), static_cast<unsigned char>(pageNumber >> 8),
                                     static_cast<unsigned char>(pageNumber >> 16), static_cast<unsigned char>(pageNumber >> 24)};
    unsigned char code[EVP_MAX_MD_SIZE];
    size_t codeSize = 0;
    EVP_MAC_CTX *mac = m_state->mac;
    const bool computed = EVP_MAC_init(mac, nullptr, 0, nullptr) == 1 && EVP_MAC_update(mac, data, size_t(signedSize)) == 1
                          && EVP_MAC_update(mac, number, sizeof number) == 1
                          && EVP_MAC_final(mac, code, &codeSize, sizeof code) == 1 && codeSize == kHmacSize;
    return computed && std::memcmp(code, data + signedSize, kHmacSize) == 0;
}

bool PageCipher::decrypt(char *page, quint32 pageNumber)
{
    if (!m_state)
        return false;
    // A page of zeros is handed on untouched before any HMAC check, since it carries no code to
    // check.
    if (AllZero(page, m_state->pageSize))
        return true;
    if (!isAuthentic(page, pageNumber))
        return false;
    const int offset = pageNumber == 1 ? kSaltSize : 0;
    auto *data = reinterpret_cast<unsigned char *>(page) + offset;
    // For 4096-byte pages this is 4048 bytes (4032 on page 1), both multiples of 16.
    const int size = m_state->pageSize - offset - kReserve;
    const unsigned char *iv = reinterpret_cast<const unsigned char *>(page) + m_state->pageSize - kReserve;
    int written = 0;
    // Re-initialising with only an IV keeps the key and cipher and restarts CBC for this page; the
    // output overwrites the input.
    if (EVP_DecryptInit_ex(m_state->cipher, nullptr, nullptr, nullptr, iv) != 1
        || EVP_DecryptUpdate(m_state->cipher, data, &written, data, size) != 1 || written != size)
        return false;
    // SQLite finds its own header where the salt was.
    if (pageNumber == 1)
        std::memcpy(page, "SQLite format 3", kSaltSize);
    return true;
}

bool AllZero(const char *data, qint64 size)
{
    // Compares in chunks of at most 4096 bytes against a static zero block; a size of 0 or less
    // returns true.
    static const char zeros[4096] = {};
    while (size > 0) {
        const qint64 part = std::min<qint64>(size, sizeof zeros);
        if (std::memcmp(data, zeros, size_t(part)) != 0)
            return false;
        data += part;
        size -= part;
    }
    return true;
}

qint64 FirstForgedPage(const QString &path, const QString &key, int pageSize, const std::function<bool(qint64)> &skip)
{
    QFile file(path);
    if (pageSize <= 0 || !file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray salt = file.read(kSaltSize);
    PageCipher pages;
    if (salt.size() != kSaltSize || !pages.init(key, salt.constData(), pageSize))
        return -1;
    // Read in large steps: a whole file is read when every page is to be checked.
    constexpr qint64 kPagesPerRead = 1024;
    QByteArray buffer(int(kPagesPerRead * pageSize), Qt::Uninitialized);
    // A trailing partial page is not counted and so is never checked.
    const qint64 pageCount = file.size() / pageSize;
    for (qint64 first = 1; first <= pageCount; first += kPagesPerRead) {
        const qint64 count = std::min(kPagesPerRead, pageCount - first + 1);
        // A run is read only when at least one of its pages is not skipped; with no `skip`, every
        // run is read.
        bool wanted = !skip;
        for (qint64 p = first; !wanted && p < first + count; ++p)
            wanted = !skip(p);
        if (!wanted)
            continue;
        if (!file.seek((first - 1) * pageSize) || file.read(buffer.data(), count * pageSize) != count * pageSize)
            return first;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 page = first + i;
            if (skip && skip(page))
                continue;
            const char *bytes = buffer.constData() + i * pageSize;
            if (!AllZero(bytes, pageSize) && !pages.isAuthentic(bytes, quint32(page)))
                return page;
        }
    }
    return 0;
}

}  // namespace vl
