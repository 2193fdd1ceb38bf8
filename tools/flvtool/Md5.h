// MD5 of a byte sequence fed in pieces, from the platform's library: libavutil natively,
// the Windows cryptography API (bcrypt) on Windows. decode --md5 hashes each picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace telo::flvtool {

class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Update(const uint8_t* data, size_t size);
  // Ends the message: 32 lower-case hex digits. The object then starts a new one.
  std::string FinishHex();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// 16 digest bytes as hex.
std::string HexDigest(const uint8_t* digest, size_t size);

}  // namespace telo::flvtool
