// The video codec object: decodes compressed frames and encodes uncompressed ones through
// the backend, described by a format object of its own; while encoding it also tells what
// the encoder knows beyond its frames (IEncoderInfo).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "medialib/DecodedPictures.h"
#include "medialib/EncodedFrames.h"
#include "medialib/FormatImpl.h"
#include "medialib/FramePictures.h"
#include "medialib/LibraryModule.h"
#include "medialib/MediaLib.h"
#include "medialib/MediaObject.h"
#include "medialib/backend/PictureLayout.h"

namespace telo::medialib {
namespace {

bool KnownCodecKind(LONG kind) {
  return kind == CodecKind_External || kind == CodecKind_H263 || kind == CodecKind_Vp6 || kind == CodecKind_H264 ||
         kind == CodecKind_Hevc;
}

// The values a format from elsewhere shows through its interface.
HRESULT ReadFormat(IVideoFormat* format, VideoFormatFields* fields) {
  VideoFormatFields read;
  TELO_RETURN_IF_FAILED(format->get_FourCC(&read.fourCC));
  TELO_RETURN_IF_FAILED(format->get_BitRate(&read.bitRate));
  TELO_RETURN_IF_FAILED(format->get_FrameRate(&read.frameRate));
  TELO_RETURN_IF_FAILED(format->get_Width(&read.width));
  TELO_RETURN_IF_FAILED(format->get_Height(&read.height));
  TELO_RETURN_IF_FAILED(format->get_ColorSpace(&read.colorSpace));
  TELO_RETURN_IF_FAILED(format->get_CodecKind(&read.codecKind));
  // The finite test is needed besides the comparison: NaN < 0.0 is false, so NaN would pass and
  // later reach the rounding in KeyFrameInterval.
  if (!std::isfinite(read.frameRate) || read.frameRate < 0.0) return E_INVALIDARG;
  // No alternate size is read from the interface, so the plain size stands in for it.
  read.altWidth = read.width;
  read.altHeight = read.height;
  *fields = read;
  return S_OK;
}

// 0 when the format names no interval of its own.
LONG KeyFrameIntervalOf(IUnknown* format) {
  ComPtr<ICodecVideoFormat> codec;
  LONG interval = 0;
  if (FAILED(format->QueryInterface(IID_ICodecVideoFormat, codec.put_void()))) return 0;
  if (FAILED(codec->get_KeyFrameInterval(&interval))) return 0;
  return std::max<LONG>(interval, 0);
}

// A compressed frame holding a decoder configuration record.
HRESULT NewRecordFrame(const std::vector<uint8_t>& record, LONG fourCC, IUnknown** output) {
  // Buffer sizes are LONG, so a larger record would turn negative in the cast below.
  if (record.size() > 0x7FFFFFFF) return E_OUTOFMEMORY;
  ComPtr<ICompressedVideoFrame> frame;
  TELO_RETURN_IF_FAILED(CreateCompressedVideoFrame(IID_ICompressedVideoFrame, frame.put_void()));
  BYTE* buffer = nullptr;
  TELO_RETURN_IF_FAILED(AllocateUnfilled(frame.get(), static_cast<LONG>(record.size()), &buffer));
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!record.empty()) std::memcpy(buffer, record.data(), record.size());
  TELO_RETURN_IF_FAILED(frame->put_FourCC(fourCC));
  TELO_RETURN_IF_FAILED(frame->put_KeyFrame(1));
  // QueryInterface takes the caller's own reference, so the frame outlives the local ComPtr.
  return frame->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(output));
}

// A state machine with three states: idle, decoding and encoding. PushFrame sends a frame to the
// decoder or encoder, whose results gather in m_ready, and PopFrame hands them out one by one.
// Starting either way first stops what was running, so a codec object does one job at a time.
// Settings live in the format object, and m_fields points straight into it.
class VideoCodec : public server::ObjectRoot,
                   public LibraryDispatch<IVideoCodec>,
                   public IEncoderInfo,
                   public ReportsFailures<VideoCodec>,
                   private LiveObject {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.VideoCodec.1");

  explicit VideoCodec(IUnknown* controller) noexcept : ObjectRoot(controller) {}

  // The order matters: m_fields and m_decoded refer to the insides of the format and transform
  // objects, so both must exist first. Those two objects are never replaced later, only changed,
  // which keeps the references valid.
  HRESULT FinalConstruct() {
    TELO_RETURN_IF_FAILED(CreateVideoFormat(IID_IVideoFormat, m_format.put_void()));
    TELO_RETURN_IF_FAILED(m_format->SetDefaults());
    TELO_RETURN_IF_FAILED(m_format->put_CodecKind(CodecKind_H263));
    TELO_RETURN_IF_FAILED(CreateVideoFrameTransform(IID_IVideoFrameTransform, m_transform.put_void()));
    // Both objects are this library's, so their fields are at hand for their lifetime.
    ObjectState format, transform;
    TELO_RETURN_IF_FAILED(GetObjectState(m_format.get(), &format));
    TELO_RETURN_IF_FAILED(GetObjectState(m_transform.get(), &transform));
    m_fields = format.video;
    m_decoded.emplace(*transform.transform, m_ready);
    return S_OK;
  }
  void FinalRelease() noexcept { Stop(); }
  void* InterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IDispatch || iid == IID_IVideoCodec) return static_cast<IVideoCodec*>(this);
    if (iid == IID_IEncoderInfo) return static_cast<IEncoderInfo*>(this);
    return ErrorInfoInterfaceFor(iid);
  }

  HRESULT STDMETHODCALLTYPE get_State(LONG* state) override {
    return GetProperty(IID_IVideoCodec, __func__, state, m_state);
  }
  // Only changes the format. A running decoder or encoder keeps the kind it was made with; the new
  // one counts when the next is made.
  HRESULT STDMETHODCALLTYPE put_CodecKind(LONG kind) override {
    return Edge(IID_IVideoCodec, __func__, [&] {
      if (!KnownCodecKind(kind)) return E_INVALIDARG;
      m_fields->codecKind = kind;
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE StartDecoding() override {
    return Edge(IID_IVideoCodec, __func__, [&] {
      Stop();
      TELO_RETURN_IF_FAILED(MakeDecoder(m_fields->fourCC));
      // Set last, so a decoder that cannot be made leaves the codec idle after the Stop above.
      m_state = VideoCodecState_Decoding;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE StopDecoding() override {
    // Stopping the job that is not running does nothing, so StopDecoding cannot end an encoding
    // session.
    if (m_state == VideoCodecState_Decoding) Stop();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE StartEncoding() override {
    return Edge(IID_IVideoCodec, __func__, [&] { return StartEncoder(); });
  }
  HRESULT STDMETHODCALLTYPE StopEncoding() override {
    if (m_state == VideoCodecState_Encoding) Stop();
    return S_OK;
  }

  // Returns S_OK when PopFrame has something to give and S_FALSE when the frame was taken but
  // nothing is ready yet, as when the codec holds frames back. While idle it fails with
  // E_UNEXPECTED.
  HRESULT STDMETHODCALLTYPE PushFrame(LONG mode, IUnknown* frame) override {
    return Edge(IID_IVideoCodec, __func__, [&] {
      if (!frame) return E_POINTER;
      if (mode < PushMode_Frame || mode > PushMode_EndOfStream) return E_INVALIDARG;
      // Results not popped since the last push are dropped here, so a host must call PopFrame
      // until it returns S_FALSE before pushing again.
      m_ready.clear();
      if (m_state == VideoCodecState_Decoding) return Decode(frame, mode);
      if (m_state == VideoCodecState_Encoding) {
        if (mode == PushMode_EndOfStream) return EndEncodedStream(frame);
        // A configuration push makes sense for decoding only; while encoding it is refused.
        if (mode != PushMode_Frame && mode != PushMode_KeyFrame) return E_INVALIDARG;
        return Encode(frame, mode == PushMode_KeyFrame);
      }
      return E_UNEXPECTED;
    });
  }
  HRESULT STDMETHODCALLTYPE PopFrame(IUnknown** frame) override {
    return Edge(IID_IVideoCodec, __func__, [&] {
      if (!frame) return E_POINTER;
      *frame = nullptr;
      // S_FALSE is no failure, so an empty queue leaves no error object behind.
      if (m_ready.empty()) return S_FALSE;
      *frame = m_ready.front().detach();
      m_ready.pop_front();
      return S_OK;
    });
  }

  // Hands out the codec's own format object, not a copy. What a host sets on it changes m_fields
  // at once, but a decoder or encoder already made does not see it.
  HRESULT STDMETHODCALLTYPE get_Format(IUnknown** format) override {
    return Edge(IID_IVideoCodec, __func__, [&] {
      if (!format) return E_POINTER;
      return m_format->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(format));
    });
  }
  HRESULT STDMETHODCALLTYPE put_Format(IUnknown* value) override {
    return Edge(IID_IVideoCodec, __func__, [&] { return TakeFormat(value); });
  }
  HRESULT STDMETHODCALLTYPE get_FrameTransform(IUnknown** transform) override {
    return Edge(IID_IVideoCodec, __func__, [&] {
      if (!transform) return E_POINTER;
      return m_transform->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(transform));
    });
  }

  // IEncoderInfo.
  HRESULT STDMETHODCALLTYPE GetConfiguration(IUnknown** record) override {
    return Edge(IID_IEncoderInfo, __func__, [&] {
      if (!record) return E_POINTER;
      *record = nullptr;
      // The record is kept from StartEncoding until Stop, so it can still be fetched after an end
      // of stream has dropped the encoder.
      if (m_state != VideoCodecState_Encoding || m_configuration.empty()) return S_FALSE;
      return NewRecordFrame(m_configuration, m_fields->fourCC, record);
    });
  }
  HRESULT STDMETHODCALLTYPE get_DecodeDelay(double* delay) override {
    return GetProperty(IID_IEncoderInfo, __func__, delay, m_state == VideoCodecState_Encoding ? m_decodeDelayMs : 0.0);
  }
  HRESULT STDMETHODCALLTYPE get_Priming(double* priming) override {
    return GetProperty(IID_IEncoderInfo, __func__, priming, 0.0);
  }

 private:
  // Stop comes first, so a failure below leaves the codec idle rather than in its former session.
  HRESULT StartEncoder() {
    Stop();
    if (m_fields->width < 1 || m_fields->height < 1) return E_INVALIDARG;
    TELO_RETURN_IF_FAILED(MakeEncoder());
    m_configuration = m_encoder->Configuration();
    const double frameRate = m_fields->frameRate;
    // Turns a delay counted in frames into milliseconds: 2 frames at 25 per second are 2 * 1000 /
    // 25 = 80 ms. Without a frame rate the delay is given as 0, which also avoids dividing by
    // zero.
    m_decodeDelayMs = frameRate > 0.0 ? m_encoder->DecodeDelay() * 1000.0 / frameRate : 0.0;
    m_encoded.Start(m_fields->fourCC, m_decodeDelayMs);
    m_state = VideoCodecState_Encoding;
    return S_OK;
  }

  // An encoder for the format as it is; the next frame is a key frame.
  HRESULT MakeEncoder() {
    VideoEncoderSettings settings{m_fields->width, m_fields->height, m_fields->frameRate, m_fields->bitRate,
                                  KeyFrameInterval()};
    settings.fourCC = m_fields->fourCC;
    settings.codecKind = m_fields->codecKind;
    std::unique_ptr<VideoEncoder> encoder;
    TELO_RETURN_IF_FAILED(TheBackend().MakeVideoEncoder(settings, &encoder));
    if (!encoder) return E_UNEXPECTED;
    // The member is replaced only once the backend has delivered.
    m_encoder = std::move(encoder);
    m_framesToKey = 0;
    return S_OK;
  }

  HRESULT TakeFormat(IUnknown* value) {
    if (!value) return E_POINTER;
    ComPtr<IVideoFormat> format;
    TELO_RETURN_IF_FAILED(value->QueryInterface(IID_IVideoFormat, format.put_void()));
    // Through the fields, not CopyFrom: a format from elsewhere is no failure to report.
    ObjectState own;
    TELO_RETURN_IF_FAILED(GetObjectState(m_format.get(), &own));
    // Formats of this library are copied field by field, including values their interface cannot
    // show. E_NOINTERFACE marks one from elsewhere, which ReadFormat reads through its getters
    // instead; other failures go back to the host.
    HRESULT hr = CopyFormatState(own, format.get());
    if (hr == E_NOINTERFACE) hr = ReadFormat(format.get(), m_fields);
    TELO_RETURN_IF_FAILED(hr);
    // Taken only after the copy has succeeded, so a refused format does not change the interval. A
    // format without one resets it to 0, dropping the interval of an earlier put.
    m_keyFrameInterval = KeyFrameIntervalOf(value);
    return S_OK;
  }

  // Brings the codec back to idle from any state and may be called repeatedly. Frames waiting in
  // m_ready are lost, so a host must pop them before it stops or restarts. The format, the
  // transform and the key frame interval stay for the next start.
  void Stop() noexcept {
    DropDecoder();
    m_encoder.reset();
    m_configuration.clear();
    m_decodeDelayMs = 0.0;
    m_ready.clear();
    m_state = VideoCodecState_Idle;
  }

  void DropDecoder() noexcept {
    m_decoder.reset();
    // m_decoded is empty until the last step of FinalConstruct, hence the test. Timings still
    // waiting for pictures belong to the dropped decoder and would otherwise be left over for the
    // next.
    if (m_decoded) m_decoded->ForgetAll();
  }

  // A decoder for the FourCC, starting from `configuration`; what the last one held back
  // is gone with it.
  HRESULT MakeDecoder(LONG fourCC, std::vector<uint8_t> configuration = {}) {
    DropDecoder();
    // Remembered even if the backend then fails, so that following frames without a FourCC of
    // their own are still tried with this one.
    m_decoderFourCC = fourCC;
    VideoDecoderSettings settings{fourCC, m_fields->codecKind, m_fields->width, m_fields->height,
                                  std::move(configuration)};
    std::unique_ptr<VideoDecoder> decoder;
    TELO_RETURN_IF_FAILED(TheBackend().MakeVideoDecoder(settings, &decoder));
    if (!decoder) return E_UNEXPECTED;
    m_decoder = std::move(decoder);
    return S_OK;
  }

  LONG KeyFrameInterval() const noexcept {
    if (m_keyFrameInterval > 0) return m_keyFrameInterval;
    // Two seconds' worth of frames: 29.97 per second gives 59.94, rounded to 60. The cap keeps a
    // huge rate within LONG, and a rate of 0 ends up as 1, making every frame a key frame.
    const double everyTwoSeconds = std::min(2.0 * m_fields->frameRate, 1e6);
    return std::max<LONG>(1, static_cast<LONG>(std::lround(everyTwoSeconds)));
  }

  HRESULT Decode(IUnknown* frame, LONG mode) {
    ComPtr<ICompressedVideoFrame> compressed;
    TELO_RETURN_IF_FAILED(frame->QueryInterface(IID_ICompressedVideoFrame, compressed.put_void()));
    DataBuffer input;
    TELO_RETURN_IF_FAILED(ReadDataBuffer(frame, &input));
    ObjectState state;
    LONG fourCC = m_decoderFourCC;
    // The frame's own FourCC wins. A frame from elsewhere, or one with FourCC 0, is taken to
    // continue the current coding.
    if (SUCCEEDED(GetObjectState(frame, &state)) && state.compressed && state.compressed->fourCC != 0)
      fourCC = state.compressed->fourCC;
    if (mode == PushMode_Configuration) {
      // The bytes are copied into the settings, as the host's frame is held only for this call. A
      // new configuration always means a new decoder, and no picture can be ready yet.
      TELO_RETURN_IF_FAILED(MakeDecoder(fourCC, std::vector<uint8_t>(input.bytes, input.bytes + input.size)));
      return S_FALSE;
    }
    if (mode == PushMode_EndOfStream) return Drain(input.size);
    // A decoder that could not be made for the last configuration is tried again without.
    if (fourCC != m_decoderFourCC || !m_decoder) TELO_RETURN_IF_FAILED(MakeDecoder(fourCC));
    FrameTiming timing;
    TELO_RETURN_IF_FAILED(ReadTiming(input.data.get(), &timing));
    // The timing is filed under a token before decoding, because pictures may reach m_decoded
    // during the call and belong to earlier frames than this one. A failed frame takes its token
    // back.
    const int64_t token = m_decoded->Expect(timing);
    LONG key = 0;
    compressed->get_KeyFrame(&key);
    const HRESULT hr = m_decoder->Decode(CodedFrame{input.bytes, input.size, token, key == 1, timing.time}, *m_decoded);
    if (FAILED(hr)) m_decoded->Forget(token);
    TELO_RETURN_IF_FAILED(hr);
    return m_ready.empty() ? S_FALSE : S_OK;
  }

  // The end of the stream comes as an empty frame.
  HRESULT Drain(size_t frameSize) {
    if (frameSize != 0) return E_INVALIDARG;
    // The decoder stays in place after draining, unlike the encoder in EndEncodedStream. With no
    // decoder there is nothing to let out and the result is S_FALSE.
    if (m_decoder) TELO_RETURN_IF_FAILED(m_decoder->Drain(*m_decoded));
    m_decoded->ForgetAll();
    return m_ready.empty() ? S_FALSE : S_OK;
  }

  HRESULT Encode(IUnknown* frame, bool forceKeyFrame) {
    FrameView view;
    TELO_RETURN_IF_FAILED(ViewFrame(frame, &view));
    FrameTiming timing;
    TELO_RETURN_IF_FAILED(ReadTiming(view.frame.get(), &timing));
    const ConversionTarget target{ColorSpace_I420, m_fields->width, m_fields->height};
    PictureView input = view.picture;
    // Declared outside the block because input refers to its pixels until the encoder has run.
    Picture converted;
    // The encoder is fed I420 at the format's size; a frame that already matches skips the
    // conversion.
    if (!Matches(target, input)) {
      TELO_RETURN_IF_FAILED(TheBackend().Convert(input, target, &converted));
      input = ViewOf(converted);
    }
    // A stream ended by mode 3 goes on in a new encoder.
    if (!m_encoder) TELO_RETURN_IF_FAILED(MakeEncoder());
    const bool key = forceKeyFrame || m_framesToKey <= 0;
    const int64_t token = m_encoded.Expect(timing);
    std::vector<EncodedFrame> encoded;
    const HRESULT hr = m_encoder->EncodeFrames(input, key, token, &encoded);
    if (FAILED(hr)) m_encoded.Forget(token);
    TELO_RETURN_IF_FAILED(hr);
    // Counted only after success, so a key frame that was due stays due if encoding fails. With an
    // interval of 60, a key frame sets 59; the next 59 frames bring it to 0, and the one after is
    // a key frame again. A forced key frame restarts the count.
    m_framesToKey = key ? KeyFrameInterval() - 1 : m_framesToKey - 1;
    return Queue(encoded);
  }

  // The end of the stream comes as an empty frame: the encoder lets out what it held back.
  HRESULT EndEncodedStream(IUnknown* frame) {
    DataBuffer input;
    TELO_RETURN_IF_FAILED(ReadDataBuffer(frame, &input));
    if (input.size != 0) return E_INVALIDARG;
    // A second end of stream in a row finds no encoder and has nothing to deliver.
    if (!m_encoder) return S_FALSE;
    std::vector<EncodedFrame> encoded;
    HRESULT hr = m_encoder->Drain(&encoded);
    // Dropped whether or not draining worked. The next Encode makes a new encoder, which begins
    // with a key frame.
    m_encoder.reset();
    if (SUCCEEDED(hr)) hr = Queue(encoded);
    // Restarted only after Queue, which still needs the timings of the frames just drained.
    m_encoded.Start(m_fields->fourCC, m_decodeDelayMs);
    return hr;
  }

  HRESULT Queue(const std::vector<EncodedFrame>& encoded) {
    // Stops at the first frame that fails; those taken before it stay in m_ready until the next
    // push or stop.
    for (const EncodedFrame& frame : encoded) TELO_RETURN_IF_FAILED(m_encoded.Take(frame));
    return m_ready.empty() ? S_FALSE : S_OK;
  }

  LONG m_state = VideoCodecState_Idle;
  ComPtr<IVideoFormat> m_format;
  ComPtr<IVideoFrameTransform> m_transform;
  VideoFormatFields* m_fields = nullptr;  // m_format's
  LONG m_keyFrameInterval = 0;            // from the last Format put; 0: none given
  std::unique_ptr<VideoDecoder> m_decoder;
  LONG m_decoderFourCC = 0;
  std::unique_ptr<VideoEncoder> m_encoder;  // null after the end of a stream until the next frame
  LONG m_framesToKey = 0;  // frames to encode before the next scheduled key frame
  std::vector<uint8_t> m_configuration;  // from StartEncoding
  double m_decodeDelayMs = 0.0;          // from StartEncoding
  // Must be declared before m_encoded, whose initializer refers to it: members are built in order
  // of declaration and destroyed in reverse.
  std::deque<ComPtr<IUnknown>> m_ready;  // the frames PopFrame hands out, first first
  std::optional<DecodedPictures> m_decoded;  // over m_transform's target, into m_ready
  EncodedFrames m_encoded{m_ready};
};

}  // namespace

HRESULT CreateVideoCodec(REFIID iid, void** object) noexcept {
  return LibraryObject<VideoCodec>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
