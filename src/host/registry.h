#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace nimbrel {

enum class RegistryRoot { LocalMachine, CurrentUser };

// The value variable of a lookup: untouched (monostate) until a read gives text or a number.
using RegistryValue = std::variant<std::monostate, std::string, std::int32_t>;

// Reads one value in the registry view of a 32-bit program. Type 1 (REG_SZ) gives the text as the
// reader leaves it: the stored string, its NUL and at least one space behind it. Type 4 gives the
// number. Any other type leaves `value` as it was and still returns true. False when the key or the
// value cannot be opened or read. On Linux the registry is that of the Wine prefix named by
// WINEPREFIX, else ~/.wine.
bool ReadRegistryValue(RegistryRoot root, const std::string& key_path,
                       const std::string& value_name, RegistryValue& value);

#ifndef _WIN32
// The same lookup in the HKEY_LOCAL_MACHINE file (system.reg) of the Wine prefix at `prefix`.
bool ReadWineRegistryValue(const std::string& prefix, const std::string& key_path,
                           const std::string& value_name, RegistryValue& value);

// The Wine prefix in use: WINEPREFIX, else $HOME/.wine.
std::string WinePrefix();

// A Windows path from the prefix's registry as a path on this machine: the drive letter through
// the prefix's dosdevices links, "\" as "/". Empty when the drive is unknown.
std::string WindowsPathToHost(const std::string& prefix, const std::string& windows_path);
#endif

}  // namespace nimbrel
