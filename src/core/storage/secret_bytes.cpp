#include "core/storage/secret_bytes.h"

#include "core/app/failure.h"

#include <sodium.h>

#include <algorithm>
#include <utility>

namespace corvane::core {

SecretBytes::SecretBytes(std::size_t size)
    : m_size(size)
{
    if (sodium_init() < 0)
        throw Failure(QStringLiteral("The cryptography library could not be initialised"));
    // sodium_malloc refuses a zero size on some platforms; one spare byte keeps it uniform.
    m_data = static_cast<unsigned char *>(sodium_malloc(std::max<std::size_t>(size, 1)));
    if (!m_data)
        throw Failure(QStringLiteral("Not enough memory to hold a secret"));
}

SecretBytes::~SecretBytes()
{
    release();
}

SecretBytes::SecretBytes(SecretBytes &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SecretBytes SecretBytes::takeUtf8(QString &text)
{
    QByteArray utf8 = text.toUtf8();
    SecretBytes bytes(static_cast<std::size_t>(utf8.size()));
    std::copy(utf8.cbegin(), utf8.cend(), reinterpret_cast<char *>(bytes.m_data));
    sodium_memzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
    // Writing into shared characters would only wipe a fresh copy of them.
    if (text.isDetached())
        std::fill(text.begin(), text.end(), QChar(u'\0'));
    text.clear();
    return bytes;
}

void SecretBytes::release()
{
    // sodium_free wipes the memory before giving it back.
    if (m_data)
        sodium_free(m_data);
    m_data = nullptr;
    m_size = 0;
}

} // namespace corvane::core
