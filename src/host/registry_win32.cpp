#include <string>

#include "host/registry.h"
#include "host/system_text_win32.h"

namespace nimbrel {

namespace {

// Query-value, enumerate-sub-keys and notify: a reader's rights and no more.
constexpr REGSAM kReadAccess = 0x19;

HKEY RootKey(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

class OpenKey {
  public:
    OpenKey(RegistryRoot root, const std::string& key_path) {
        // The simulator is a 32-bit program: its settings live in the 32-bit view.
        opened_ = RegOpenKeyExA(RootKey(root), key_path.c_str(), 0, kReadAccess | KEY_WOW64_32KEY,
                                &key_) == ERROR_SUCCESS;
    }
    ~OpenKey() {
        if (opened_) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool opened() const { return opened_; }
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
    bool opened_ = false;
};

}  // namespace

bool ReadRegistryValue(RegistryRoot root, const std::string& key_path,
                       const std::string& value_name, RegistryValue& value) {
    OpenKey key(root, key_path);
    if (!key.opened()) return false;

    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), value_name.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return false;
    }

    if (type == REG_SZ) {
        // One byte more than the value needs, all spaces, and the length passed is the value's:
        // the text ends in the stored NUL and at least one space, which the caller trims.
        std::string buffer(static_cast<std::size_t>(size) + 1, ' ');
        DWORD length = size;
        if (RegQueryValueExA(key.get(), value_name.c_str(), nullptr, nullptr,
                             reinterpret_cast<BYTE*>(buffer.data()), &length) != ERROR_SUCCESS) {
            return false;
        }
        value = Utf8FromAnsi(buffer);
    } else if (type == REG_DWORD) {
        std::int32_t number = 0;
        DWORD length = sizeof number;
        if (RegQueryValueExA(key.get(), value_name.c_str(), nullptr, nullptr,
                             reinterpret_cast<BYTE*>(&number), &length) != ERROR_SUCCESS) {
            return false;
        }
        value = number;
    }
    return true;
}

}  // namespace nimbrel
