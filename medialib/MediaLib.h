// The media data library: its objects as the module's class objects and tests make them,
// and what the library does where its interfaces leave it open. The values themselves are
// the enums of media/TeloMedia.idl (TeloMedia.h), written there once; this is the one place
// their meaning is written down.
//
// Media types (IMediaData::MediaType, TeloMediaType): MediaType_UncompressedVideo 201,
// MediaType_CompressedVideo 202, MediaType_Audio 100 (a sound buffer).
//
// Colour-space codes (ColorSpace properties, TeloColorSpace):
//   ColorSpace_None 0       a picture without a pixel layout (the reference backend's
//                           decoder output); such frames cannot be converted
//   ColorSpace_I420 1       planar YUV 4:2:0, planes Y, U, V, top row first, chroma planes
//                           (width + 1) / 2 by (height + 1) / 2
//   ColorSpace_Bgr32 0x40   32-bit B, G, R, X pixels, bottom row first
//   ColorSpace_Bgr24 0x200  24-bit B, G, R pixels, bottom row first, rows packed to
//                           3 x width bytes: the frames the external codec compresses
//   ColorSpace_DibRows      the high bit, on an RGB code: rows padded to a multiple of four
//                           bytes, as Video for Windows decoders write them
//                           (ColorSpace_DibBgr24 0x80000200, ColorSpace_DibBgr32 0x80000040)
// An uncompressed frame's buffer holds its planes one after the other, each `stride` x rows
// bytes. A stride below the colour space's own row length (0 included) means that length;
// negative strides and negative sizes are refused (E_INVALIDARG), as is a buffer shorter
// than its planes.
//
// Codec kinds (CodecKind, TeloCodecKind): CodecKind_H263 270 Sorenson H.263, CodecKind_Vp6
// 300 On2 VP6, CodecKind_H264 264 and CodecKind_Hevc 265 (numbers of ours, after the
// codecs' names), CodecKind_External 0 a format for an external Video for Windows codec.
// Other values are refused (E_INVALIDARG). The decoder is chosen by FourCC; the kind
// decides only for FourCC 0.
//
// Video FourCCs: "S263", "H263", "FLV1" Sorenson H.263; "VP6F", "VP60".."VP62" VP6; "AVC1"
// H.264 and "HVC1" HEVC, whose coded frames are NAL units each behind a big-endian length
// of the size the configuration record's lengthSizeMinusOne gives, one access unit a frame,
// as FLV carries them.
//
// Failures of our own (TeloMediaError): MediaError_NotConfigured 0x80041001, a decoder that
// needs a configuration (AVC1, HVC1, raw AAC) given data before any; MediaError_NoCodec
// 0x80041002, a coding the platform's own codecs do not serve (the Windows library's
// answer for H.263, VP6, HEVC, Flash ADPCM and every encoder the system lacks): video
// decoding starts and PushFrame refuses each coded frame with it, so that a file's streams
// can still be opened and described; sound decoding refuses at the Convert that would make
// the decoder, encoding at the start.
//
// VideoCodec: State (TeloVideoCodecState) VideoCodecState_Idle 0, VideoCodecState_Encoding 1,
// VideoCodecState_Decoding 2; hosts' own libraries answer the same numbers, which the FLV
// component reads, so they differ from the external codec's Status. Each start first stops
// what runs; each stop does nothing outside its own state.
//   PushFrame modes (TeloPushMode): PushMode_Frame 0; PushMode_KeyFrame 1 (encoding: this
//   frame is a key frame; decoding: a plain frame); PushMode_Configuration 2 (decoding only,
//   E_INVALIDARG while encoding); PushMode_EndOfStream 3 (both); others E_INVALIDARG. Every PushFrame first drops the frames not yet popped, then queues every
//   frame its input gave (0, 1 or more); PopFrame hands them out one at a time in that
//   order and answers S_FALSE with null when none waits. PushFrame answers S_OK when a frame
//   waits, S_FALSE when none does, E_UNEXPECTED while idle.
//   Decoding: the compressed frame's bytes go to the backend's decoder, made at
//   StartDecoding from the format (FourCC, codec kind, size), without configuration, and
//   made again for a frame whose non-zero FourCC differs (again without). The pictures come
//   out in presentation order, in the decoder's own layout or converted to the target of
//   get_FrameTransform's object when the host set one. Each carries exactly the TimeStamp,
//   Duration and Discontinuity of the compressed frame it is the picture of, whichever
//   frame was pushed last: the decoder sees a token for the frame, the times stay here.
//   A decoder may hold pictures back (H.264 and HEVC B-frames) and let out several at once.
//   The timing of the last 64 frames without a picture is kept; a picture that comes for
//   an older one (which no decoder holds back that long) is dropped.
//     Mode 2, configuration: the frame's bytes are the decoder configuration record
//     (AVCDecoderConfigurationRecord for AVC1, HEVCDecoderConfigurationRecord for HVC1);
//     the decoder is made anew from it for the frame's FourCC (the codec's when 0), what
//     the old one held back is dropped, and no picture comes out (S_FALSE). On the other
//     FourCCs it makes the decoder anew and its bytes mean nothing. AVC1 and HVC1 frames
//     before any configuration since the start are refused with MediaError_NotConfigured.
//     Mode 3, end of stream: the frame is an empty compressed frame (E_INVALIDARG for one
//     with bytes); every picture the decoder held back comes out, and it takes a new stream
//     afterwards. On the other FourCCs nothing comes out.
//   Encoding: each frame is converted to I420 at the format's size and encoded. Key frames:
//   the first, every one forced by mode 1, and every one at the key-frame interval from the
//   last key frame. The interval is the format's when it answered ICodecVideoFormat with
//   one above 0 at the Format put, else round(2 x frame rate), at least 1. The compressed
//   frame carries the format's FourCC, KeyFrame 1 (key frame) or 2 (inter frame), and the
//   TimeStamp, Duration and Discontinuity of the input it is the picture of. The encoder is
//   chosen as the decoder is: "AVC1" (or FourCC 0 with CodecKind_H264) H.264, any other
//   H.263 (Sorenson).
//     H.263 gives each frame back at once. H.264 (FFmpeg: libx264, yuv420p, High profile,
//     the format's bit rate as x264's average, key frames as above and all IDR pictures,
//     B-frames where x264's default preset puts them, none at a guessed scene change, one
//     thread: the same pictures always give the same stream; on processors with AVX-512
//     x264 keeps to AVX2, as its AVX-512 code makes streams depend on memory it never wrote)
//     gives its frames in decode order and later than their pictures: a push queues none,
//     one or several. Its frames are NAL units behind four-byte lengths, without parameter
//     sets (those are in the configuration record, IEncoderInfo).
//     Every encoded frame answers IDecodeTime: the i-th frame out since the stream began is
//     decoded at the TimeStamp of the i-th frame pushed, less the decode delay (as x264
//     stamps its frames); for H.263 that is its own TimeStamp.
//     Mode 3, end of stream: the frame is an empty compressed frame (E_INVALIDARG for one
//     with bytes); every frame the encoder still holds comes out, and the next frame starts
//     a new stream in a new encoder, a key frame, under the same configuration.
//   IEncoderInfo (our own addition): GetConfiguration gives, while encoding H.264, a new
//   CompressedVideoFrame holding the AVCDecoderConfigurationRecord (one sequence and one
//   picture parameter set, four-byte NAL lengths, High profile's chroma fields), with the
//   format's FourCC and KeyFrame 1; S_FALSE and null for H.263 and while not encoding.
//   DecodeDelay: the ms by which decode times run ahead of presentation times, known from
//   StartEncoding: the encoder's reorder depth in frames (libx264's has_b_frames, 2 with
//   its B-pyramid) x 1000 / the frame rate; 0 for H.263 and while not encoding. Priming:
//   0 (video has none).
//   Format: the codec's own VideoFormat object, with the class's defaults at creation; the
//   put copies the values of a format of this library (of another, what IVideoFormat
//   reads), the get hands out the object itself.
//
// CompressedVideoFrame: IDecodeTime's DecodeTime (ms, our own addition) reads as TimeStamp
// until put.
//
// AudioCodec: Mode (TeloAudioMode) AudioMode_Decoding 20, AudioMode_Encoding 1000,
// AudioMode_Finishing 1001 (while encoding: the next Convert encodes its samples, possibly
// none, and then ends the stream, handing out every frame the encoder still held back; the
// codec is back in mode 1000 with a new stream afterwards); other values E_INVALIDARG.
// Decoder and encoder are made at the first Convert after a change of mode, input or target
// format.
//   SetInputFormat(rate, channels, bits, kind): kind AudioInput_HeaderInFront (2) only:
//   every input buffer is an 18-byte WAVEFORMATEX (plus cbSize bytes) followed by the
//   payload; the header's format tag chooses the decoder (1 PCM, 2 ADPCM, 85 MP3, 255 raw
//   AAC; others E_INVALIDARG). A rate or channel count of 0 means the header's.
//   Raw AAC (0x00FF): the header's cbSize bytes are the AudioSpecificConfig, the payload one
//   raw AAC frame. The configuration, not the header, says the rate and channels; one that
//   differs from the last makes the decoder anew, and without one the buffer is refused
//   with MediaError_NotConfigured. The cbSize bytes of the other tags configure nothing.
//   Decoding output: an 18-byte PCM WAVEFORMATEX (tag 1) and the interleaved samples the
//   payload completed (possibly none: the header alone); Duration = their playing time.
//   Samples are 16-bit signed (8-bit unsigned PCM may stay as it is), at the decoder's own
//   rate and channels (HE-AAC: the SBR rate).
//   Encoding input: PCM (tag 1, or 0xFFFE with its 40-byte header), 8 or 16 bits. The target
//   format's tag (this library's formats keep it; others may answer IAudioFormatTag) chooses
//   the coding: 255 AAC LC (FFmpeg's aac encoder), any other MP3 (LAME). Output for MP3: a
//   30-byte MPEGLAYER3WAVEFORMAT (tag 85, cbSize 12, wID 1, fdwFlags 0 (padding as ISO),
//   nBlockSize one frame's bytes, nFramesPerBlock 1, nCodecDelay 0: not reported) and the
//   MP3 frames this chunk completed. For AAC: HEAACWAVEINFO, tag 0x1610
//   (WAVE_FORMAT_MPEG_HEAAC): the target's channels and rate, nAvgBytesPerSec the bit rate
//   / 8, nBlockAlign 1, wBitsPerSample 16, cbSize 12 + the configuration's length; then
//   wPayloadType 1 (ADTS), wAudioProfileLevelIndication 0x28 (mono up to 24 kHz), 0x29 (up
//   to 48 kHz) or 0x2B (above), wStructType 0, wReserved1 0, dwReserved2 0, and the
//   encoder's AudioSpecificConfig (FFmpeg's: five bytes, with its SBR signalling
//   extension); then the AAC frames this chunk completed, each behind its 7-byte ADTS
//   header (no CRC). The first AAC frame is the encoder's priming (1024 samples), which
//   FLV cannot mark; IEncoderInfo::Priming (on AudioCodec too) tells it, in ms at the
//   target rate (the reference backend's encoders have none: 0). Duration = the frames' playing time
//   in ms. Encoding without a target format fails with E_UNEXPECTED.
//   TimeStamp: the input's, in both directions.
//   OutputFormat: a snapshot. Decoding: the decoded PCM's rate, channels and bits, DataRate
//   = the compressed stream's bits per second. Encoding: the target's rate and channels,
//   bits 0 (MP3 has none), DataRate = the target bit rate in bits per second.
//   Mp3Flag1..6 of the target format: 1 constant bit rate (off: average bit rate),
//   2 copyright bit, 3 joint stereo, 4 original bit, 5 private bit, 6 bit reservoir. Being
//   put-only, they are read from this library's formats only; others' count as all off.
//
// Formats: a new format object has every field 0 until SetDefaults gives it its class's
// defaults. AudioFormat's Option is kept and copied but changes nothing.
//
// VideoFrameTransform: TargetFormat takes the colour space and size of a video format (0:
// the input's); null clears it. Transform makes a new UncompressedVideoFrame: the input
// converted to the target, or a copy of the input when no target is set or it matches.
//
// Uncompressed frames handed to the codec and the transform must be this library's: their
// put-only fields are read through its private interface (E_NOINTERFACE otherwise).
//
// Failures: every member that fails leaves an error object on the calling thread, with the
// class's ProgID as source ("TeloMedia.<Class>.1"; the audio codec's output formats speak
// for TeloMedia.AudioCodec.1), the identifier of the interface declaring the member, and a
// description "<member> failed: <what the HRESULT means> (0x...)". Each class answers
// ISupportErrorInfo: S_OK for its own interfaces but IDispatch. Successes leave the
// thread's error object as it was.
//
// MediaLibrary (IMediaLibrary, our own addition): HasCodecs is VARIANT_TRUE when the codec
// objects really decode and encode (the FFmpeg backend: medialib.so; the Windows backend:
// medialib.dll), VARIANT_FALSE when they only carry bytes through as the reference backend
// does (medialib_reference.so, medialib_reference.dll): its pictures have no pixel layout,
// its sound is made from the compressed bytes and its "encoded" video is the raw pictures,
// so a host should neither show nor write what comes out of them.
//   IMediaCodecs (our own, on the same object): CanDecodeVideo / CanEncodeVideo by FourCC,
//   CanDecodeAudio / CanEncodeAudio by wave format tag, each VARIANT_TRUE when the codec
//   objects would make that decoder or encoder (E_POINTER for a null answer). The reference
//   library answers VARIANT_FALSE to all. FFmpeg's: decoding every FourCC of the list
//   above and tags 1, 2, 85 and 255; encoding the H.263 and VP6 FourCCs and tag 85. The
//   Windows library asks the system: H.264 through Media Foundation's decoder, tag 1 by
//   itself, 85 through an ACM MP3 driver, 255 through Media Foundation's AAC decoder, each
//   where the system has it; no encoder; everything else VARIANT_FALSE, and
//   MediaError_NoCodec when it is tried.
#pragma once

#include "TeloMedia.h"
#include "platform/win.h"

namespace telo::medialib {

// Objects of this library alive in the process.
LONG LiveObjects() noexcept;

// Each makes a new object (never aggregated) and queries it for iid.
HRESULT CreateCompressedVideoFrame(REFIID iid, void** object) noexcept;
HRESULT CreateUncompressedVideoFrame(REFIID iid, void** object) noexcept;
HRESULT CreateAudioData(REFIID iid, void** object) noexcept;
HRESULT CreateVideoFormat(REFIID iid, void** object) noexcept;
HRESULT CreateH263VideoFormat(REFIID iid, void** object) noexcept;
HRESULT CreateCodecVideoFormat(REFIID iid, void** object) noexcept;
HRESULT CreateAudioFormat(REFIID iid, void** object) noexcept;
HRESULT CreateMp3AudioFormat(REFIID iid, void** object) noexcept;
// The codec classes work over TheBackend(): whoever links them links a backend.
HRESULT CreateVideoCodec(REFIID iid, void** object) noexcept;
HRESULT CreateAudioCodec(REFIID iid, void** object) noexcept;
HRESULT CreateVideoFrameTransform(REFIID iid, void** object) noexcept;
HRESULT CreateMediaLibrary(REFIID iid, void** object) noexcept;

// The frame, sound buffer and format classes by class identifier; CLASS_E_CLASSNOTAVAILABLE
// for any other class, the codec classes included.
HRESULT CreateMediaObject(REFCLSID clsid, REFIID iid, void** object) noexcept;

}  // namespace telo::medialib
