/*
 * Computes MD5 with the Windows CNG library. The constructor opens the algorithm provider and
 * starts a hash; Update feeds it, and FinishHex reads the digest and starts another, since a
 * finished hash takes no more data. Failures of these calls go through Check and become component
 * errors.
 */
#include "tools/flvtool/Md5.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <bcrypt.h>

#include <climits>

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

// Negative NTSTATUS values are warnings and errors; success and informational codes pass.
void Check(NTSTATUS status, const char* call) {
  if (status < 0)
    throw ToolError(ExitCode::kComponent,
                    std::string(call) + " failed for MD5 (status " + std::to_string(status) + ")");
}

struct AlgorithmCloser {
  void operator()(void* handle) const noexcept { BCryptCloseAlgorithmProvider(handle, 0); }
};
struct HashCloser {
  void operator()(void* handle) const noexcept { BCryptDestroyHash(handle); }
};

}  // namespace

// Members are destroyed in reverse order, so the hash goes before the provider it was made from.
// Keep the provider first.
struct Md5::State {
  std::unique_ptr<void, AlgorithmCloser> algorithm;
  std::unique_ptr<void, HashCloser> hash;

  void Start() {
    BCRYPT_HASH_HANDLE handle = nullptr;
    Check(BCryptCreateHash(algorithm.get(), &handle, nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
    hash.reset(handle);
  }
};

Md5::Md5() : m_state(std::make_unique<State>()) {
  BCRYPT_ALG_HANDLE handle = nullptr;
  Check(BCryptOpenAlgorithmProvider(&handle, BCRYPT_MD5_ALGORITHM, nullptr, 0), "BCryptOpenAlgorithmProvider");
  m_state->algorithm.reset(handle);
  m_state->Start();
}

Md5::~Md5() = default;

void Md5::Update(const uint8_t* data, size_t size) {
  while (size > 0) {
    // The call takes a 32-bit length, so longer data goes in pieces: 5000000000 bytes become
    // 4294967295 and then 705032705.
    const ULONG piece = size > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(size);
    Check(BCryptHashData(m_state->hash.get(), const_cast<PUCHAR>(data), piece, 0), "BCryptHashData");
    data += piece;
    size -= piece;
  }
}

std::string Md5::FinishHex() {
  UCHAR digest[16];
  Check(BCryptFinishHash(m_state->hash.get(), digest, sizeof(digest), 0), "BCryptFinishHash");
  m_state->Start();
  return HexDigest(digest, sizeof(digest));
}

}  // namespace telo::flvtool
