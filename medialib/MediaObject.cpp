#include "medialib/MediaObject.h"

#include <atomic>

namespace telo::medialib {

// {6C1F2B8E-4D7A-4E35-9B0C-2F8A91D3E6B4}: private to this library, never registered.
const IID IID_IMediaObjectState = {0x6c1f2b8e, 0x4d7a, 0x4e35, {0x9b, 0x0c, 0x2f, 0x8a, 0x91, 0xd3, 0xe6, 0xb4}};

namespace {
std::atomic<LONG> g_liveObjects{0};
}

LiveObject::LiveObject() noexcept { ++g_liveObjects; }
LiveObject::~LiveObject() { --g_liveObjects; }

LONG LiveObjects() noexcept { return g_liveObjects.load(); }

}  // namespace telo::medialib
