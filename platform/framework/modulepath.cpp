#include "platform/framework/modulepath.h"

std::string PathBesideModule(const std::string& modulePath, const std::string& fileName,
                             bool (*isLeadByte)(unsigned char)) {
    // Character starts, so that trail bytes are never matched.
    size_t lastBackslash = std::string::npos;
    for (size_t i = 0; i < modulePath.size(); ++i) {
        const auto c = static_cast<unsigned char>(modulePath[i]);
        if (c == '\\') lastBackslash = i;
        if (isLeadByte != nullptr && isLeadByte(c) && i + 1 < modulePath.size()) ++i;
    }
    std::string dir =
        lastBackslash == std::string::npos ? std::string() : modulePath.substr(0, lastBackslash + 1);
    for (size_t i = 0; i < dir.size(); ++i) {
        const auto c = static_cast<unsigned char>(dir[i]);
        if (c == '"') {
            dir.erase(0, i + 1);
            break;
        }
        if (isLeadByte != nullptr && isLeadByte(c) && i + 1 < dir.size()) ++i;
    }
    return dir + fileName;
}

std::string WholeModulePath(const std::function<uint32_t(char* buffer, uint32_t size)>& getModuleFileName) {
    // Far beyond the longest path the system has (32767 characters of up to two
    // bytes each); a call that still fills it is not telling the truth.
    constexpr uint32_t kLimit = 1u << 17;
    std::string path;
    for (uint32_t size = 260; size <= kLimit; size *= 2) {
        path.assign(size, '\0');
        const uint32_t n = getModuleFileName(path.data(), size);
        if (n == 0) return {};
        if (n < size) {
            path.resize(n);
            return path;
        }
    }
    return {};
}

bool IsLeadByte932(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
