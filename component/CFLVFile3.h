// CFLVFile3: the FLV file component. Hosts call ITeloVideoFileTemplate through its
// function table; its events go out through the connection-point set it holds.
#pragma once

#include <cstdint>
#include <memory>

#include "TeloFLVFile3.h"
#include "TeloMedia.h"
#include "component/CheckedArray.h"
#include "component/MetadataKeys.h"
#include "component/PcmFormat.h"
#include "component/TagIndex.h"
#include "format/CFLV_TemplateData.h"
#include "format/CFlashInputStream.h"
#include "format/CFlashOutputStream.h"
#include "format/CMP3Parser.h"
#include "platform/Resources.h"
#include "server/ComObject.h"
#include "server/ConnectionPoints.h"

namespace telo::component {

class CFLVFile3 : public IFLVFile3,
                  public IConnectionPointContainer,
                  public IProvideClassInfo2,
                  public server::ObjectRoot {
 public:
  // The class object's creation function.
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) noexcept;

  explicit CFLVFile3(IUnknown* controller) noexcept;

  void* InterfaceFor(REFIID iid) noexcept;
  // Makes the media objects, the external codec and the offered format lists; a failure
  // leaves the object without what could not be made.
  HRESULT FinalConstruct() noexcept;
  // Closes the file and lets go of everything FinalConstruct made. The connection-point
  // set releases its sinks when the object is destroyed.
  void FinalRelease() noexcept;

  // IDispatch: one type information; no late binding (hosts use the function table).
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  // ITeloVideoFileTemplate
  HRESULT STDMETHODCALLTYPE get_Status(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE OpenFile(BSTR fileName) override;
  HRESULT STDMETHODCALLTYPE CreateFileA(BSTR fileName) override;
  HRESULT STDMETHODCALLTYPE CloseFile() override;
  HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
  HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;
  HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown** pVideo) override;
  HRESULT STDMETHODCALLTYPE ReadAudio(double Duration, IUnknown** pAudio) override;
  HRESULT STDMETHODCALLTYPE ReadAudioSamples(LONG nSamples, IUnknown** pAudio) override;
  HRESULT STDMETHODCALLTYPE ReadData(IUnknown** pData) override;
  HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown* pVideo) override;
  HRESULT STDMETHODCALLTYPE WriteAudio(IUnknown* pAudio) override;
  HRESULT STDMETHODCALLTYPE WriteData(IUnknown* pData) override;
  HRESULT STDMETHODCALLTYPE get_SeekEnabled(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE get_SeekMode(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_SeekMode(LONG value) override;
  HRESULT STDMETHODCALLTYPE Seek(double nVal) override;
  HRESULT STDMETHODCALLTYPE SkipVideo(double nVal) override;
  HRESULT STDMETHODCALLTYPE SkipAudio(double nVal) override;
  HRESULT STDMETHODCALLTYPE SkipData(double nVal) override;
  HRESULT STDMETHODCALLTYPE get_CompressedVideo(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_CompressedAudio(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE put_CompressedAudio(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_CompressedData(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE put_CompressedData(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* value) override;
  HRESULT STDMETHODCALLTYPE get_audioFormat(IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown* value) override;
  HRESULT STDMETHODCALLTYPE get_dataFormat(IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE put_dataFormat(IUnknown* value) override;
  HRESULT STDMETHODCALLTYPE get_videoCurrentTime(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_audioCurrentTime(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_dataCurrentTime(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_videoDuration(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_audioDuration(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_dataDuration(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_dataTracksCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_dataTracksCount(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_videoTrackNumber(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_videoTrackNumber(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_audioTrackNumber(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_audioTrackNumber(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_dataTrackNumber(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_dataTrackNumber(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE get_availableVideoFormat(LONG Index, IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE get_availableAudioFormat(LONG Index, IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE get_availableDataFormatsCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE get_availableDataFormat(LONG Index, IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE get_VideoFrameTrasformFilter(IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE get_ExtraData(IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE put_ExtraData(IUnknown* value) override;
  HRESULT STDMETHODCALLTYPE get_ExtraDataEnabled(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE put_ExtraDataEnabled(VARIANT_BOOL value) override;

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // IProvideClassInfo2
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

 protected:
  ~CFLVFile3() = default;

 private:
  // The interface this object is called through; inner calls go through it too, so each
  // takes its own lock and has its own failure edge.
  IFLVFile3* Self() noexcept { return this; }

  // Puts every per-file member to its value for "no file"; streams and media objects stay.
  void ResetState() noexcept;
  // The reading half of CloseFile: the input stream goes, the state is reset.
  void CloseInput() noexcept;
  void MakeOfferedLists();

  // Opening (CFLVFile3Opening.cpp).
  struct ScanState;
  void OpenAndIndex(BSTR fileName);
  void ScanTags(ScanState& scan);
  void IndexAudioTag(const CFLV_TemplateData& tag, uint64_t offset, ScanState& scan);
  void IndexVideoTag(const CFLV_TemplateData& tag, uint64_t offset, ScanState& scan);
  void TakeScriptTag(const CFLV_TemplateData& tag, ScanState& scan);
  void ReportProgress(ScanState& scan);
  void ApplyMetadata(const MetadataValues& values);
  void PostProcessAudio();
  void PostProcessVideo(const MetadataValues& values);
  void CorrectAudioByMp3Timing();
  void SpreadVideoEvenly(double duration);
  static void CompleteGaps(TagIndex& index);
  int32_t SetUpVideoDecoding() noexcept;
  void SetUpAudioDecoding();
  void ConfigureVideoCodec();
  void ConfigureAudioDecoder(const PcmDescription& input) noexcept;
  bool ProbeDecodedAudio() noexcept;
  void DescribeAudioFormat();

  // Reading (CFLVFile3Reading.cpp).
  struct IndexPosition {
    int64_t entry = 0;
    double start = 0.0;  // ms
  };
  bool ReadTagAt(uint64_t offset, CFLV_TemplateData& tag);
  void ReadNextVideoFrame(IUnknown** pVideo);
  ComPtr<IMediaData> DecodeVideoTag(const CFLV_TemplateData& tag);
  double VideoFrameDuration(int64_t index) const;
  double FrameRateOrDefault() const noexcept;
  HRESULT ReadAudioTag(int64_t index, ComPtr<IAudioData>& compressed);
  HRESULT DecodeNextAudioTag(ComPtr<IAudioData>& decoded);
  size_t SampleFrameBytes() const noexcept;
  LONG SamplesFor(double duration) const noexcept;
  size_t BuildPcmFormat(PcmFormat::Header& header) const;
  void ReadAudioSamplesInto(LONG nSamples, ComPtr<IAudioData>& delivered);
  size_t TakePendingBytes(BYTE* out, size_t want) noexcept;
  size_t TakeDecodedBytes(BYTE* out, size_t want);
  void HoldBack(const BYTE* bytes, size_t count);
  static IndexPosition EntryAt(const TagIndex& index, double time);
  void SeekVideo(double time);
  void SeekAudio(double time);

  // Writing (CFLVFile3Writing.cpp). The Write*Frame and Write*Object steps answer a row of
  // the error table (0: none).
  struct WriteSetup;
  struct FrameTimes;
  void CloseKeepingSetup();
  void StartFile(BSTR fileName);
  void StartVideoEncoder();
  void StartAudioEncoder();
  bool WritesVp6() const noexcept;
  bool WriteMetadataTag();
  bool WriteVideoTag(const BYTE* payload, int32_t length, int32_t keyFlag, double time);
  bool WriteAudioTag(const BYTE* payload, int32_t length, double time);
  int32_t WriteVideoFrame(IUnknown& video) noexcept;
  bool WriteCompressedFrame(IMediaData& frame, double duration);
  bool WriteUncompressedFrame(IMediaData& frame, const FrameTimes& times);
  ComPtr<IUnknown> EncodeSlot(IMediaData& frame);
  bool WriteEncodedFrame(IUnknown& encoded);
  int32_t WriteAudioObject(IUnknown& audio) noexcept;
  // The writing half of CloseFile: the final record, the file closed, the encoder stopped.
  int32_t CloseOutput() noexcept;
  int32_t FinishAudio() noexcept;

  server::CConnectionPointSet m_connectionPoints;

  // General state.
  UniqueHandle m_mutex;
  int32_t m_audioTrack = -1;
  int32_t m_videoTrack = -1;
  int32_t m_audioTracksCount = 0;
  int32_t m_videoTracksCount = 0;
  int32_t m_firstVideoTimestamp = 0;
  int32_t m_firstAudioTimestamp = 0;
  bool m_awaitingFirstAudioTag = true;
  bool m_awaitingFirstVideoTag = true;

  // Video state.
  VARIANT_BOOL m_videoDiscontinuity = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  double m_frameRate = 0.0;
  int32_t m_videoBitrate = 700000;
  int64_t m_videoBytes = 0;
  double m_videoCurrentTime = 0.0;
  double m_videoDuration = 0.0;
  int32_t m_videoFrameCount = 0;
  int32_t m_videoReadIndex = 0;
  double m_videoTimeOffset = 0.0;
  ComPtr<ITeloExternalCodec> m_externalCodec;
  ComPtr<IVideoCodec> m_videoCodec;
  ComPtr<IVideoFormat> m_videoFormat;
  TagIndex m_videoIndex;
  DWORD m_videoFourCC = 0;
  double m_adjustedVideoDuration = 0.0;

  // Audio state.
  VARIANT_BOOL m_audioDiscontinuity = 0;
  int32_t m_audioFormatTag = 85;
  int32_t m_sampleRate = 44100;
  int32_t m_channels = 2;
  int32_t m_bitsPerSample = 16;
  int32_t m_channelMask = 3;
  int32_t m_audioBitrate = 128000;
  int64_t m_audioBytes = 0;
  double m_audioCurrentTime = 0.0;
  double m_audioDuration = 0.0;
  double m_audioDelay = 0.0;
  int64_t m_audioReadIndex = 0;
  ComPtr<IAudioCodec> m_audioCodec;
  ComPtr<IAudioFormat> m_audioFormat;
  TagIndex m_audioIndex;
  int32_t m_pendingCapacity = 0;
  int32_t m_pendingBytes = 0;
  HeapBlock m_pendingSamples;  // process heap, m_pendingCapacity bytes
  CMP3Parser m_mp3Parser;
  double m_mp3AudioDuration = 0.0;

  // File and lists.
  int32_t m_metadataTagPosition = 0;
  int32_t m_status = 0;  // 0 no file, 1 reading, 2 writing
  std::unique_ptr<CFlashOutputStream> m_outputStream;
  std::unique_ptr<CFlashInputStream> m_inputStream;
  CheckedArray<int32_t> m_audioFormatTags;
  CheckedArray<DWORD> m_videoFourCCs;
};

}  // namespace telo::component
