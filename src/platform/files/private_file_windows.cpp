// SPDX-License-Identifier: GPL-3.0-or-later
// The file's access list: only the user and the system account, nothing inherited from the
// folder (Documents also lets the Administrators in). ReplaceFileW keeps it when the file is
// written again.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "platform/files/private_file.h"
#include "platform/files/system_path_windows.h"
#include "platform/files/wide_text.h"

namespace lumora::platform {
namespace {

namespace fs = std::filesystem;

// The SID of the user this process runs as; empty when the token cannot be read.
std::vector<BYTE> UserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  std::vector<BYTE> sid;
  if (size != 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const DWORD length = ::GetLengthSid(user);
    sid.resize(length);
    ::CopySid(length, sid.data(), user);
  }
  ::CloseHandle(token);
  return sid;
}

std::vector<BYTE> SystemSid() {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!::CreateWellKnownSid(WinLocalSystemSid, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

struct LocalFreer {
  void operator()(void* p) const { ::LocalFree(p); }
};

}  // namespace

bool IsFilePrivate(const fs::path& path) {
  const std::vector<BYTE> user = UserSid(), system = SystemSid();
  if (user.empty() || system.empty()) return false;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(SystemPath(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const std::unique_ptr<void, LocalFreer> owned(descriptor);
  if (!dacl) return false;  // no list at all: everyone may
  ACL_SIZE_INFORMATION info{};
  if (!::GetAclInformation(dacl, &info, sizeof info, AclSizeInformation)) return false;
  for (DWORD i = 0; i < info.AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(dacl, i, &entry)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;  // one we cannot judge
    PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
    if (!::EqualSid(sid, const_cast<BYTE*>(user.data())) &&
        !::EqualSid(sid, const_cast<BYTE*>(system.data())))
      return false;
  }
  return true;
}

PrivateFileResult KeepFilePrivate(const fs::path& path) {
  using Outcome = PrivateFileResult::Outcome;
  if (::GetFileAttributesW(SystemPath(path).c_str()) == INVALID_FILE_ATTRIBUTES)
    return {Outcome::Missing, {}};
  if (IsFilePrivate(path)) return {Outcome::AlreadyPrivate, {}};
  std::vector<BYTE> user = UserSid(), system = SystemSid();
  if (user.empty() || system.empty())
    return {Outcome::Failed, "the user's identity cannot be read"};
  EXPLICIT_ACCESS_W entries[2] = {};
  PSID sids[2] = {user.data(), system.data()};
  for (int i = 0; i < 2; ++i) {
    entries[i].grfAccessPermissions = GENERIC_ALL;
    entries[i].grfAccessMode = SET_ACCESS;
    entries[i].grfInheritance = NO_INHERITANCE;
    entries[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entries[i].Trustee.TrusteeType = i == 0 ? TRUSTEE_IS_USER : TRUSTEE_IS_WELL_KNOWN_GROUP;
    entries[i].Trustee.ptstrName = static_cast<LPWSTR>(sids[i]);
  }
  PACL list = nullptr;
  if (const DWORD made = ::SetEntriesInAclW(2, entries, nullptr, &list); made != ERROR_SUCCESS)
    return {Outcome::Failed, SystemMessage(made)};
  const std::unique_ptr<void, LocalFreer> owned(list);
  std::wstring name = SystemPath(path).wstring();
  const DWORD set = ::SetNamedSecurityInfoW(
      name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      nullptr, nullptr, list, nullptr);
  if (set != ERROR_SUCCESS) return {Outcome::Failed, SystemMessage(set)};
  if (!IsFilePrivate(path)) return {Outcome::Failed, "the access rights did not change"};
  return {Outcome::MadePrivate, {}};
}

}  // namespace lumora::platform
