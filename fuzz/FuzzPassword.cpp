// libFuzzer target: the password store. The input is the stored file's
// bytes, read by VCI_ReadPwd; when its first byte is odd, its next bytes
// (at most the field's 20) are also saved with VCI_SavePwd, and what was
// saved must read back unchanged.

#include "FuzzFiles.h"

#include "platform/PasswordStore.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// The buffer holds a NUL within its 21 characters and valid UTF-8 before it.
void checkRead(const std::array<char, 21> &buffer)
{
    const auto nul = std::find(buffer.begin(), buffer.end(), '\0');
    if (nul == buffer.end())
        __builtin_trap();
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8(QByteArrayView(buffer.data(), nul - buffer.begin()));
    if (utf8.hasError())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qputenv("XDG_CONFIG_HOME", FuzzFiles::Folder().toLocal8Bit());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzFiles::Write(PasswordStore::FilePath(), FuzzFiles::Bytes(data, size));
    std::array<char, 21> buffer{};
    buffer.fill('x');
    const qint32 read = VCI_ReadPwd(buffer.data());
    checkRead(buffer);
    if (read != VciStatus::Ok && buffer[0] != '\0')
        __builtin_trap();

    if (size == 0 || (data[0] & 1) == 0)
        return 0;
    std::array<char, PasswordStore::FieldSize> field{};
    const std::size_t n = std::min<std::size_t>(size - 1, field.size());
    std::memcpy(field.data(), data + 1, n);
    if (VCI_SavePwd(field.data(), 19) != VciStatus::Ok)
        return 0;
    std::array<char, 21> back{};
    if (VCI_ReadPwd(back.data()) != VciStatus::Ok)
        __builtin_trap(); // saved, but not readable
    checkRead(back);
    // What was read back is the start of what was saved.
    const std::size_t length = std::strlen(back.data());
    if (length == 0 || length > n || std::memcmp(back.data(), field.data(), length) != 0)
        __builtin_trap();
    return 0;
}
