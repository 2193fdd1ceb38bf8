/*
 * Drives a transform by alternating ProcessInput and ProcessOutput until it has taken a sample or
 * has no more to give. Begin comes first, then Push for each input, and Drain at the end; all
 * output passes through PullOne, which also handles stream changes. Output callbacks run
 * synchronously inside these calls.
 */
#include "medialib/windows/MfTransformPump.h"

#include <utility>

#include "medialib/windows/MfSamples.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

// Stream changes in a row before the transform counts as broken.
constexpr int kMaxRenegotiations = 4;

}  // namespace

MfTransformPump::MfTransformPump(ComPtr<IMFTransform> transform, Renegotiate renegotiate)
    : m_transform(std::move(transform)), m_renegotiate(std::move(renegotiate)) {}

void MfTransformPump::Begin() {
  ThrowIfFailed(m_transform->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0));
  ThrowIfFailed(m_transform->ProcessMessage(MFT_MESSAGE_NOTIFY_START_OF_STREAM, 0));
}

void MfTransformPump::Push(IMFSample* sample, const Output& take) {
  for (;;) {
    const HRESULT hr = m_transform->ProcessInput(0, sample, 0);
    if (hr != MF_E_NOTACCEPTING) {
      ThrowIfFailed(hr);
      return;
    }
    // Refusing input with no output ready would loop for ever.
    if (!PullOne(take)) ThrowHResult(E_UNEXPECTED);
    // Empties the transform before the same sample is offered again, as it was refused and not
    // consumed.
    Pull(take);
  }
}

void MfTransformPump::Pull(const Output& take) {
  while (PullOne(take)) {
  }
}

void MfTransformPump::Drain(const Output& take) {
  ThrowIfFailed(m_transform->ProcessMessage(MFT_MESSAGE_COMMAND_DRAIN, 0));
  Pull(take);
}

// False when the transform wants more input.
bool MfTransformPump::PullOne(const Output& take) {
  // With a limit of 4 this makes at most five attempts; a fifth stream change in a row falls
  // through to E_FAIL.
  for (int changes = 0; changes <= kMaxRenegotiations; ++changes) {
    // Asked again on each pass, since a newly negotiated type can need a different buffer size.
    MFT_OUTPUT_STREAM_INFO info{};
    ThrowIfFailed(m_transform->GetOutputStreamInfo(0, &info));
    const DWORD provides = MFT_OUTPUT_STREAM_PROVIDES_SAMPLES | MFT_OUTPUT_STREAM_CAN_PROVIDE_SAMPLES;
    ComPtr<IMFSample> given;
    if ((info.dwFlags & provides) == 0) given = NewOutputSample(info.cbSize > 0 ? info.cbSize : 1 << 16);
    MFT_OUTPUT_DATA_BUFFER output{};
    output.pSample = given.get();
    DWORD status = 0;
    const HRESULT hr = m_transform->ProcessOutput(0, 1, &output, &status);
    // Taken over before the result is examined, so the events are released on every path out,
    // failures included.
    ComPtr<IMFCollection> events = ComPtr<IMFCollection>::Attach(output.pEvents);
    // A sample the transform made itself is ours to release.
    ComPtr<IMFSample> made = output.pSample != given.get() ? ComPtr<IMFSample>::Attach(output.pSample) : nullptr;
    if (hr == MF_E_TRANSFORM_NEED_MORE_INPUT) return false;
    if (hr == MF_E_TRANSFORM_STREAM_CHANGE) {
      m_renegotiate(m_transform.get());
      continue;
    }
    ThrowIfFailed(hr);
    // The callback borrows the pointer: the owners here let go on return, so a receiver that keeps
    // the sample needs its own reference.
    take(made ? made.get() : given.get());
    return true;
  }
  ThrowHResult(E_FAIL);
}

}  // namespace telo::medialib
