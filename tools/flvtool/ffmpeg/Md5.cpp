/*
 * Computes MD5 with libavutil. The constructor sets up the context, Update feeds it, and FinishHex
 * closes it and starts it afresh, so that one object can hash several streams in turn.
 */
#include "tools/flvtool/Md5.h"

extern "C" {
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

#include <new>

namespace telo::flvtool {

struct Md5::State {
  struct Freer {
    void operator()(AVMD5* p) const noexcept { av_free(p); }
  };
  std::unique_ptr<AVMD5, Freer> context{av_md5_alloc()};
};

Md5::Md5() : m_state(std::make_unique<State>()) {
  if (!m_state->context) throw std::bad_alloc();
  av_md5_init(m_state->context.get());
}

// Defaulted here, where State is complete, because its owner cannot delete an incomplete type.
Md5::~Md5() = default;

void Md5::Update(const uint8_t* data, size_t size) { av_md5_update(m_state->context.get(), data, size); }

std::string Md5::FinishHex() {
  uint8_t digest[16];
  av_md5_final(m_state->context.get(), digest);
  av_md5_init(m_state->context.get());
  return HexDigest(digest, sizeof(digest));
}

}  // namespace telo::flvtool
