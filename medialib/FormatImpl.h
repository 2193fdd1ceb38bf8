// IMediaFormat and the video and audio property sets, for the format classes.
#pragma once

#include <cmath>

#include "medialib/LibraryModule.h"
#include "medialib/MediaObject.h"
#include "platform/HResult.h"
#include "platform/Resources.h"

namespace telo::medialib {

// Copies into `to` the parts a source of this library shares with it: video fields between
// video formats, audio fields between audio formats, codec fields and MP3 flags only when
// both sides have them (else the target keeps its own). E_POINTER for null, E_NOINTERFACE
// for a source from elsewhere, E_INVALIDARG for one of the other family.
HRESULT CopyFormatState(const ObjectState& to, IMediaFormat* source) noexcept;

// Derived is the class (see ReportsFailures); Primary the interface handed out for
// IMediaFormat and IDispatch.
template <typename Derived, typename Primary, typename... More>
class FormatImpl : public server::ObjectRoot,
                   public LibraryDispatch<Primary, More...>,
                   public IMediaObjectState,
                   public ReportsFailures<Derived>,
                   private LiveObject {
 public:
  explicit FormatImpl(IUnknown* controller) noexcept : ObjectRoot(controller) {}

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() noexcept {}

  // A new object of the same class, filled by its own CopyFrom.
  HRESULT STDMETHODCALLTYPE Clone(IMediaFormat** copy) override {
    return Reports::Edge(IID_IMediaFormat, __func__, [&] {
      if (!copy) return E_POINTER;
      *copy = nullptr;
      ComPtr<IMediaFormat> made;
      TELO_RETURN_IF_FAILED(LibraryObject<Derived>::Create(nullptr, IID_IMediaFormat, made.put_void()));
      TELO_RETURN_IF_FAILED(made->CopyFrom(Self()));
      *copy = made.detach();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE CopyFrom(IMediaFormat* source) override {
    return Reports::Edge(IID_IMediaFormat, __func__, [&] {
      ObjectState state;
      GetState(&state);
      return CopyFormatState(state, source);
    });
  }

 protected:
  using Reports = ReportsFailures<Derived>;

  ~FormatImpl() = default;

  static HRESULT Put(LONG& field, LONG value) noexcept {
    field = value;
    return S_OK;
  }
  static HRESULT PutNonNegative(REFIID iid, const char* member, LONG& field, LONG value) noexcept {
    return Reports::Edge(iid, member, [&] {
      if (value < 0) return E_INVALIDARG;
      field = value;
      return S_OK;
    });
  }

  IMediaFormat* Self() noexcept { return static_cast<Primary*>(this); }

  void* FormatInterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IDispatch || iid == IID_IMediaFormat) return static_cast<Primary*>(this);
    if (iid == IID_IMediaObjectState) return static_cast<IMediaObjectState*>(this);
    return Reports::ErrorInfoInterfaceFor(iid);
  }
};

template <typename Derived, typename Primary, typename... More>
class VideoFormatImpl : public FormatImpl<Derived, Primary, More...> {
  using Base = FormatImpl<Derived, Primary, More...>;

 public:
  explicit VideoFormatImpl(IUnknown* controller) noexcept : Base(controller) {}

  HRESULT STDMETHODCALLTYPE get_FourCC(LONG* value) override { return Get(__func__, value, m_video.fourCC); }
  HRESULT STDMETHODCALLTYPE put_FourCC(LONG value) override { return Base::Put(m_video.fourCC, value); }
  HRESULT STDMETHODCALLTYPE get_BitRate(LONG* value) override { return Get(__func__, value, m_video.bitRate); }
  HRESULT STDMETHODCALLTYPE put_BitRate(LONG value) override {
    return Base::PutNonNegative(IID_IVideoFormat, __func__, m_video.bitRate, value);
  }
  HRESULT STDMETHODCALLTYPE get_FrameRate(double* value) override { return Get(__func__, value, m_video.frameRate); }
  // Refuses rates no codec can be given: negative, infinite, not a number.
  HRESULT STDMETHODCALLTYPE put_FrameRate(double value) override {
    return Base::Reports::Edge(IID_IVideoFormat, __func__, [&] {
      if (!std::isfinite(value) || value < 0.0) return E_INVALIDARG;
      m_video.frameRate = value;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_Width(LONG* value) override { return Get(__func__, value, m_video.width); }
  HRESULT STDMETHODCALLTYPE put_Width(LONG value) override { return Base::Put(m_video.width, value); }
  // Negative heights are kept: top-down bitmaps use them.
  HRESULT STDMETHODCALLTYPE get_Height(LONG* value) override { return Get(__func__, value, m_video.height); }
  HRESULT STDMETHODCALLTYPE put_Height(LONG value) override { return Base::Put(m_video.height, value); }
  HRESULT STDMETHODCALLTYPE get_ColorSpace(LONG* value) override { return Get(__func__, value, m_video.colorSpace); }
  HRESULT STDMETHODCALLTYPE put_ColorSpace(LONG value) override { return Base::Put(m_video.colorSpace, value); }
  HRESULT STDMETHODCALLTYPE put_AltWidth(LONG value) override { return Base::Put(m_video.altWidth, value); }
  HRESULT STDMETHODCALLTYPE put_AltHeight(LONG value) override { return Base::Put(m_video.altHeight, value); }
  HRESULT STDMETHODCALLTYPE get_CodecKind(LONG* value) override { return Get(__func__, value, m_video.codecKind); }
  HRESULT STDMETHODCALLTYPE put_CodecKind(LONG value) override { return Base::Put(m_video.codecKind, value); }

 protected:
  ~VideoFormatImpl() = default;

  template <typename T>
  static HRESULT Get(const char* member, T* out, T value) noexcept {
    return Base::Reports::GetProperty(IID_IVideoFormat, member, out, value);
  }

  void* VideoInterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IVideoFormat) return static_cast<Primary*>(this);
    return Base::FormatInterfaceFor(iid);
  }

  // Shared by every video class: CIF-sized, 25 frames a second, codec kind 0 (the kind
  // the external codec accepts); FourCC, bit rate and colour space 0 (none chosen).
  void SetVideoDefaults(LONG fourCC) noexcept {
    m_video = VideoFormatFields{};
    m_video.fourCC = fourCC;
    m_video.frameRate = 25.0;
    m_video.width = 352;
    m_video.height = 288;
    m_video.altWidth = 352;
    m_video.altHeight = 288;
  }

  VideoFormatFields m_video;
};

template <typename Derived, typename Primary>
class AudioFormatImpl : public FormatImpl<Derived, Primary>, public IAudioFormatTag {
  using Base = FormatImpl<Derived, Primary>;

 public:
  explicit AudioFormatImpl(IUnknown* controller) noexcept : Base(controller) {}

  HRESULT STDMETHODCALLTYPE put_FormatTag(LONG value) override { return Base::Put(m_audio.formatTag, value); }
  // IAudioFormatTag: the tag read back.
  HRESULT STDMETHODCALLTYPE get_FormatTag(LONG* value) override {
    return Base::Reports::GetProperty(IID_IAudioFormatTag, __func__, value, m_audio.formatTag);
  }
  HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* value) override { return Get(__func__, value, m_audio.sampleRate); }
  HRESULT STDMETHODCALLTYPE put_SampleRate(LONG value) override { return Put(__func__, m_audio.sampleRate, value); }
  HRESULT STDMETHODCALLTYPE get_BitRate(LONG* value) override { return Get(__func__, value, m_audio.bitRate); }
  HRESULT STDMETHODCALLTYPE put_BitRate(LONG value) override { return Put(__func__, m_audio.bitRate, value); }
  HRESULT STDMETHODCALLTYPE get_Channels(LONG* value) override { return Get(__func__, value, m_audio.channels); }
  HRESULT STDMETHODCALLTYPE put_Channels(LONG value) override { return Put(__func__, m_audio.channels, value); }
  HRESULT STDMETHODCALLTYPE get_BitsPerSample(LONG* value) override {
    return Get(__func__, value, m_audio.bitsPerSample);
  }
  HRESULT STDMETHODCALLTYPE put_BitsPerSample(LONG value) override {
    return Put(__func__, m_audio.bitsPerSample, value);
  }
  HRESULT STDMETHODCALLTYPE put_Option(LONG value) override { return Base::Put(m_audio.option, value); }
  HRESULT STDMETHODCALLTYPE put_ChannelMask(LONG value) override { return Base::Put(m_audio.channelMask, value); }

 protected:
  ~AudioFormatImpl() = default;

  static HRESULT Get(const char* member, LONG* out, LONG value) noexcept {
    return Base::Reports::GetProperty(IID_IAudioFormat, member, out, value);
  }
  // The audio fields a put can refuse are counts and rates: never negative.
  static HRESULT Put(const char* member, LONG& field, LONG value) noexcept {
    return Base::PutNonNegative(IID_IAudioFormat, member, field, value);
  }

  void* AudioInterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IAudioFormat) return static_cast<Primary*>(this);
    if (iid == IID_IAudioFormatTag) return static_cast<IAudioFormatTag*>(this);
    return Base::FormatInterfaceFor(iid);
  }

  // 44.1 kHz stereo: the richest rate an FLV sound tag names.
  void SetAudioDefaults(LONG formatTag, LONG bitsPerSample, LONG bitRate) noexcept {
    m_audio = AudioFormatFields{};
    m_audio.formatTag = formatTag;
    m_audio.sampleRate = 44100;
    m_audio.channels = 2;
    m_audio.bitsPerSample = bitsPerSample;
    m_audio.bitRate = bitRate;
    m_audio.channelMask = 3;  // front left and right
  }

  AudioFormatFields m_audio;
};

}  // namespace telo::medialib
