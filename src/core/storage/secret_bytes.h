#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace corvane::core {

// Bytes that must not outlive their use: kept in guarded memory that is locked out of swap and
// wiped when released. Holds the vault key and a typed master password.
class SecretBytes final
{
public:
    explicit SecretBytes(std::size_t size);
    ~SecretBytes();
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    SecretBytes(SecretBytes &&other) noexcept;
    SecretBytes &operator=(SecretBytes &&other) noexcept;

    // The UTF-8 form of the text. The text itself is overwritten, as far as it is the only
    // copy of its characters.
    static SecretBytes takeUtf8(QString &text);

    unsigned char *data() { return m_data; }
    const unsigned char *data() const { return m_data; }
    const char *chars() const { return reinterpret_cast<const char *>(m_data); }
    std::size_t size() const { return m_size; }

private:
    void release();

    unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace corvane::core
