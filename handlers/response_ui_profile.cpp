// The profile-file handlers and the in-memory store of ResponseUI. UI thread.
#include <windows.h>
#include <shlobj.h>
#include <sys/stat.h>

#include <io.h>

#include <cwchar>
#include <memory>

#include "ipc/wire/requests_to_host.h"
#include "handlers/response_ui.h"

namespace {

namespace req = zolv::to_host;

// The read buffer takes the file's size in bytes as its length in characters, so a
// value never comes back longer than the file; bounded so that a huge file cannot
// overflow the size or ask for more memory than any profile value needs.
const int64_t kMaxProfileChars = 1 << 20;

struct ProfileKey {
  std::wstring section, key, third, path;
};

// The file's folder: the path up to its last backslash. Empty when the path has none or
// does not fit a path buffer; the write is then attempted without the folder step.
std::wstring folderOf(const std::wstring& path) {
  if (path.size() >= zolv::kPathChars) return std::wstring();
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

bool ResponseUI::rsp_getPrivateProfileString(const zolv::ResolvedBrowser&, zolv::InstructPtr request,
                                             zolv::InstructPtr reply) {
  ProfileKey k;
  if (!req::kGetPrivateProfileString.read(*request, &k.section, &k.key, &k.third, &k.path)) return false;
  if (_waccess_s(k.path.c_str(), 0) != 0) return false;
  struct _stat64 st = {};
  if (_wstat64(k.path.c_str(), &st) != 0 || st.st_size < 1) return false;
  const DWORD size = static_cast<DWORD>(st.st_size < kMaxProfileChars ? st.st_size : kMaxProfileChars);
  std::unique_ptr<wchar_t[]> buffer(new wchar_t[size + 1]());
  GetPrivateProfileStringW(k.section.c_str(), k.key.c_str(), k.third.c_str(), buffer.get(), size, k.path.c_str());
  reply->values.appendWString(buffer.get());
  return true;
}

bool ResponseUI::rsp_writePrivateProfileString(const zolv::ResolvedBrowser&, zolv::InstructPtr request,
                                               zolv::InstructPtr) {
  ProfileKey k;
  if (!req::kWritePrivateProfileString.read(*request, &k.section, &k.key, &k.third, &k.path)) return false;
  const std::wstring folder = folderOf(k.path);
  // Makes missing parents too; a folder that cannot be made still lets the write fail
  // on its own.
  if (!folder.empty() && _waccess(folder.c_str(), 0) == -1) SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  // Empty texts stay empty texts: an empty value writes the key instead of deleting it.
  return WritePrivateProfileStringW(k.section.c_str(), k.key.c_str(), k.third.c_str(), k.path.c_str()) != 0;
}

bool ResponseUI::rsp_getPrivateProfileInt(const zolv::ResolvedBrowser&, zolv::InstructPtr request,
                                          zolv::InstructPtr reply) {
  ProfileKey k;
  int32_t fallback = 0;
  if (!req::kGetPrivateProfileInt.read(*request, &k.section, &k.key, &fallback, &k.path)) return false;
  const UINT read = GetPrivateProfileIntW(k.section.c_str(), k.key.c_str(), fallback, k.path.c_str());
  reply->values.appendInt(static_cast<int32_t>(read));
  return true;
}

bool ResponseUI::rsp_setProfile(const zolv::ResolvedBrowser&, zolv::InstructPtr request, zolv::InstructPtr) {
  std::wstring key, value;
  if (!req::kSetProfile.read(*request, &key, &value)) return false;
  profileStore[key] = value;
  return true;
}

bool ResponseUI::rsp_getProfile(const zolv::ResolvedBrowser&, zolv::InstructPtr request, zolv::InstructPtr reply) {
  std::wstring key;
  if (!req::kGetProfile.read(*request, &key)) return false;
  auto it = profileStore.find(key);
  // An absent key answers the bool true, which a page reading a text sees as empty.
  if (it == profileStore.end())
    reply->values.appendBool(true);
  else
    reply->values.appendWString(it->second);
  return true;
}
