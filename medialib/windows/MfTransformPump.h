// The input and output loop of one synchronous Media Foundation transform: samples in, every
// sample it has ready out, new output types negotiated when the stream changes, draining.
#pragma once

#include <functional>

#include "medialib/windows/MfHeaders.h"
#include "platform/Resources.h"

namespace telo::medialib {

class MfTransformPump {
 public:
  using Output = std::function<void(IMFSample*)>;
  // Sets the output type again, after the transform answered a stream change.
  using Renegotiate = std::function<void(IMFTransform*)>;

  MfTransformPump(ComPtr<IMFTransform> transform, Renegotiate renegotiate);

  IMFTransform* Transform() const noexcept { return m_transform.get(); }
  // Tells the transform the stream starts; after the types are set.
  void Begin();
  // Hands the sample in; while the transform holds output back instead of taking it, that
  // output goes to `take` first.
  void Push(IMFSample* sample, const Output& take);
  // Every sample the transform has ready goes to `take`.
  void Pull(const Output& take);
  // The end of the stream: what the transform lets out goes to `take`.
  void Drain(const Output& take);

 private:
  bool PullOne(const Output& take);

  ComPtr<IMFTransform> m_transform;
  Renegotiate m_renegotiate;
};

}  // namespace telo::medialib
