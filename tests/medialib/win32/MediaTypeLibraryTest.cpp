// The media library's compiled type library against the operations its callers use, in
// function-table order: slot, invoke kind, name, parameter directions and types, the
// base of each interface, and each class's default interface.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TeloMedia.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "support/win32/TypeLibraryEnum.h"

namespace telo::test {
namespace {

// The values are the INVOKEKIND constants themselves, so a member's kind casts straight to what
// FUNCDESC::invkind holds, with no mapping in between.
enum Kind { kGet = INVOKE_PROPERTYGET, kPut = INVOKE_PROPERTYPUT, kMethod = INVOKE_FUNC };

// One expected function-table entry. A property with a get and a put takes two entries under the
// same name, told apart by kind. The return type has no field because the test demands HRESULT of
// each function, and a getter's result is listed as an "out" parameter.
struct Member {
  Kind kind;
  const char* name;
  std::vector<std::string> parameters;  // "in T" or "out T*"
};

// What one interface must look like in the compiled library. firstSlot counts inherited entries:
// IUnknown's three and IDispatch's four put the first own member of a direct IDispatch child at 7.
// members lists own members only, so IMediaData's eleven end at slot 17 and its children start at
// 18. The IIDs are held by reference and must outlive the table.
struct InterfaceCase {
  const char* name;
  const IID& iid;
  const IID& base;
  int firstSlot;
  bool automation;  // dual and oleautomation; not the media data ones, whose buffer pointer stays in process
  std::vector<Member> members;
};

// The table is built on the first call and lives until the program ends, which lets the slot test
// keep pointers into it. The order of members is the slot order, so a member added to a base moves
// firstSlot of its descendants: IMediaFormat has three from 7, IVideoFormat sixteen from 10, and
// ICodecVideoFormat starts at 26.
const std::vector<InterfaceCase>& Interfaces() {
  static const std::vector<InterfaceCase> cases = {
      {"IMediaData", IID_IMediaData, IID_IDispatch, 7, false,
       {{kGet, "MediaType", {"out long*"}},
        {kMethod, "AllocateBuffer", {"in long"}},
        {kGet, "Buffer", {"out BYTE**"}},
        {kGet, "DataSize", {"out long*"}},
        {kPut, "DataSize", {"in long"}},
        {kGet, "Discontinuity", {"out VARIANT_BOOL*"}},
        {kPut, "Discontinuity", {"in VARIANT_BOOL"}},
        {kGet, "TimeStamp", {"out double*"}},
        {kPut, "TimeStamp", {"in double"}},
        {kGet, "Duration", {"out double*"}},
        {kPut, "Duration", {"in double"}}}},
      {"ICompressedVideoFrame", IID_ICompressedVideoFrame, IID_IMediaData, 18, false,
       {{kPut, "FourCC", {"in long"}}, {kGet, "KeyFrame", {"out long*"}}, {kPut, "KeyFrame", {"in long"}}}},
      {"IUncompressedVideoFrame", IID_IUncompressedVideoFrame, IID_IMediaData, 18, false,
       {{kMethod, "SetStride", {"in long", "in long"}},
        {kPut, "ColorSpace", {"in long"}},
        {kPut, "Width", {"in long"}},
        {kPut, "Height", {"in long"}},
        {kPut, "AltWidth", {"in long"}},
        {kPut, "AltHeight", {"in long"}}}},
      {"IAudioData", IID_IAudioData, IID_IMediaData, 18, false, {}},
      {"IMediaFormat", IID_IMediaFormat, IID_IDispatch, 7, true,
       {{kMethod, "Clone", {"out IMediaFormat**"}},
        {kMethod, "SetDefaults", {}},
        {kMethod, "CopyFrom", {"in IMediaFormat*"}}}},
      {"IVideoFormat", IID_IVideoFormat, IID_IMediaFormat, 10, true,
       {{kGet, "FourCC", {"out long*"}},
        {kPut, "FourCC", {"in long"}},
        {kGet, "BitRate", {"out long*"}},
        {kPut, "BitRate", {"in long"}},
        {kGet, "FrameRate", {"out double*"}},
        {kPut, "FrameRate", {"in double"}},
        {kGet, "Width", {"out long*"}},
        {kPut, "Width", {"in long"}},
        {kGet, "Height", {"out long*"}},
        {kPut, "Height", {"in long"}},
        {kGet, "ColorSpace", {"out long*"}},
        {kPut, "ColorSpace", {"in long"}},
        {kPut, "AltWidth", {"in long"}},
        {kPut, "AltHeight", {"in long"}},
        {kGet, "CodecKind", {"out long*"}},
        {kPut, "CodecKind", {"in long"}}}},
      {"ICodecVideoFormat", IID_ICodecVideoFormat, IID_IVideoFormat, 26, true,
       {{kGet, "CodecState", {"out SAFEARRAY(BYTE)*"}},
        {kGet, "KeyFrameInterval", {"out long*"}},
        {kGet, "Quality", {"out long*"}},
        {kPut, "Quality", {"in long"}}}},
      {"ICodecVideoFormatAlt", IID_ICodecVideoFormatAlt, IID_IMediaFormat, 10, true, {}},
      {"IAudioFormat", IID_IAudioFormat, IID_IMediaFormat, 10, true,
       {{kPut, "FormatTag", {"in long"}},
        {kGet, "SampleRate", {"out long*"}},
        {kPut, "SampleRate", {"in long"}},
        {kGet, "BitRate", {"out long*"}},
        {kPut, "BitRate", {"in long"}},
        {kGet, "Channels", {"out long*"}},
        {kPut, "Channels", {"in long"}},
        {kGet, "BitsPerSample", {"out long*"}},
        {kPut, "BitsPerSample", {"in long"}},
        {kPut, "Option", {"in long"}},
        {kPut, "ChannelMask", {"in long"}}}},
      {"IMp3AudioFormat", IID_IMp3AudioFormat, IID_IAudioFormat, 21, true,
       {{kPut, "Mp3Flag1", {"in VARIANT_BOOL"}},
        {kPut, "Mp3Flag2", {"in VARIANT_BOOL"}},
        {kPut, "Mp3Flag3", {"in VARIANT_BOOL"}},
        {kPut, "Mp3Flag4", {"in VARIANT_BOOL"}},
        {kPut, "Mp3Flag5", {"in VARIANT_BOOL"}},
        {kPut, "Mp3Flag6", {"in VARIANT_BOOL"}}}},
      {"IAudioOutputFormat", IID_IAudioOutputFormat, IID_IDispatch, 7, true,
       {{kGet, "SampleRate", {"out long*"}},
        {kGet, "DataRate", {"out long*"}},
        {kGet, "Channels", {"out long*"}},
        {kGet, "BitsPerSample", {"out long*"}}}},
      {"IVideoCodec", IID_IVideoCodec, IID_IDispatch, 7, true,
       {{kGet, "State", {"out long*"}},
        {kPut, "CodecKind", {"in long"}},
        {kMethod, "StartEncoding", {}},
        {kMethod, "StopEncoding", {}},
        {kMethod, "StartDecoding", {}},
        {kMethod, "StopDecoding", {}},
        {kMethod, "PushFrame", {"in long", "in IUnknown*"}},
        {kMethod, "PopFrame", {"out IUnknown**"}},
        {kGet, "Format", {"out IUnknown**"}},
        {kPut, "Format", {"in IUnknown*"}},
        {kGet, "FrameTransform", {"out IUnknown**"}}}},
      {"IAudioCodec", IID_IAudioCodec, IID_IDispatch, 7, true,
       {{kPut, "Mode", {"in long"}},
        {kMethod, "Convert", {"in IUnknown*", "out IUnknown**"}},
        {kMethod, "SetInputFormat", {"in long", "in long", "in long", "in long"}},
        {kPut, "TargetFormat", {"in IAudioFormat*"}},
        {kGet, "OutputFormat", {"out IAudioOutputFormat**"}}}},
      {"IVideoFrameTransform", IID_IVideoFrameTransform, IID_IDispatch, 7, true,
       {{kPut, "TargetFormat", {"in IVideoFormat*"}},
        {kMethod, "Transform", {"in IUnknown*", "out IUnknown**"}}}},
  };
  return cases;
}

// A BSTR carries its own length, and SysStringLen reports 0 for a null one, so the length does not
// depend on finding a terminator.
std::string Text(BSTR s) { return WideToAnsi(s, SysStringLen(s)); }

// Spells a type the way the expected table does, by recursion from the outermost layer inwards: a
// VT_PTR to a VT_PTR to VT_UI1 becomes "BYTE**". VT_UNKNOWN is already a pointer, hence its own
// star, and a pointer to it reads "IUnknown**".
std::string TypeText(ITypeInfo* info, const TYPEDESC& t) {
  switch (t.vt) {
    case VT_I4: return "long";
    case VT_R8: return "double";
    case VT_BOOL: return "VARIANT_BOOL";
    case VT_UI1: return "BYTE";
    case VT_UNKNOWN: return "IUnknown*";
    case VT_PTR: return TypeText(info, *t.lptdesc) + "*";
    // For a SAFEARRAY, lptdesc describes the element, so CodecState's pointer to an array of
    // VT_UI1 comes out as "SAFEARRAY(BYTE)*".
    case VT_SAFEARRAY: return "SAFEARRAY(" + TypeText(info, *t.lptdesc) + ")";
    // An hreftype has meaning only within the type info that handed it out, so info must be the
    // one the function description came from. The stars come from the enclosing VT_PTR layers: two
    // of them around IMediaFormat give "IMediaFormat**".
    case VT_USERDEFINED: {
      ComPtr<ITypeInfo> referenced;
      UniqueBstr name;
      // The name is asked of referenced only after the first call has filled it, and || keeps that
      // order. A failed lookup yields "?", which matches no expected text and so shows up as a
      // parameter mismatch.
      if (FAILED(info->GetRefTypeInfo(t.hreftype, referenced.put())) ||
          FAILED(referenced->GetDocumentation(MEMBERID_NIL, name.put(), nullptr, nullptr, nullptr)))
        return "?";
      return Text(name.get());
    }
    // An unlisted type keeps its number, so the failure message tells which one turned up: VT_I2,
    // which is 2, reads "vt2".
    default: return "vt" + std::to_string(t.vt);
  }
}

class MediaTypeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM returns S_FALSE when the thread is already initialised. That is a success too and needs
    // its own CoUninitialize, so the check is SUCCEEDED rather than S_OK.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // The size of the literal counts its terminating null, which must not become part of the path.
    const OleString path = AnsiToWide(TELO_MEDIA_TYPE_LIBRARY, sizeof(TELO_MEDIA_TYPE_LIBRARY) - 1);
    // REGKIND_NONE loads the library without registering it, so a test run leaves the registry as
    // it was.
    ASSERT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, m_library.put()), S_OK);
  }
  void TearDown() override {
    // The library is a COM object and has to be released while COM is still up, so this comes
    // before CoUninitialize.
    m_library = nullptr;
    CoUninitialize();
  }

  // The function-table description: a dual interface's second half, else the interface.
  ComPtr<ITypeInfo> VtableInfo(REFIID iid) {
    ComPtr<ITypeInfo> info;
    // Looking up a dual interface by IID gives its dispatch half, of kind TKIND_DISPATCH. There a
    // getter's result is the return type and no HRESULT shows, so the parameter checks need the
    // other half.
    EXPECT_EQ(m_library->GetTypeInfoOfGuid(iid, info.put()), S_OK);
    if (!info) return info;
    TYPEATTR* attributes = nullptr;
    EXPECT_EQ(info->GetTypeAttr(&attributes), S_OK);
    // A null result is left for the caller to assert on, since gtest's fatal assertions cannot be
    // used in a function that returns a value.
    if (!attributes) return nullptr;
    const TYPEKIND kind = attributes->typekind;
    info->ReleaseTypeAttr(attributes);
    if (kind == TKIND_INTERFACE) return info;
    HREFTYPE ref = 0;
    // Index -1 asks a type info for the interface side of its dual pair; the ordinary indexes from
    // 0 name inherited interfaces.
    EXPECT_EQ(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), S_OK);
    ComPtr<ITypeInfo> vtable;
    EXPECT_EQ(info->GetRefTypeInfo(ref, vtable.put()), S_OK);
    return vtable;
  }

  ComPtr<ITypeLib> m_library;
};

// Works in two passes. The first compares each interface with its table entry and collects the
// DISPIDs of its own members. The second looks for clashes along inheritance chains, where a
// derived interface answers for its bases' members too.
TEST_F(MediaTypeLibraryTest, InterfacesHoldTheOperationsInTableOrder) {
  std::map<std::string, std::vector<MEMBERID>> dispids;  // by interface, own members only
  for (const InterfaceCase& c : Interfaces()) {
    SCOPED_TRACE(c.name);
    ComPtr<ITypeInfo> info = VtableInfo(c.iid);
    ASSERT_TRUE(info);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    // cFuncs counts the functions the interface adds, without inherited ones, which is why it can
    // be held against members. It is copied because attributes is released before the loop needs
    // it.
    const UINT count = attributes->cFuncs;
    EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
    // The comparison works both ways: the flag must be set where automation is true and absent
    // where it is false.
    EXPECT_EQ((attributes->wTypeFlags & TYPEFLAG_FDUAL) != 0, c.automation);
    EXPECT_EQ((attributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION) != 0, c.automation);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDISPATCHABLE);
    // With exactly one inherited interface, index 0 below is the base.
    EXPECT_EQ(attributes->cImplTypes, 1);
    info->ReleaseTypeAttr(attributes);

    HREFTYPE ref = 0;
    ASSERT_EQ(info->GetRefTypeOfImplType(0, &ref), S_OK);
    ComPtr<ITypeInfo> base;
    ASSERT_EQ(info->GetRefTypeInfo(ref, base.put()), S_OK);
    // The same variable now holds the base's attributes, so the interface's own had to be released
    // first.
    ASSERT_EQ(base->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, c.base);
    base->ReleaseTypeAttr(attributes);

    // Fatal, because the loop uses the library's count to index members.
    ASSERT_EQ(count, c.members.size());
    for (UINT i = 0; i < count; ++i) {
      const Member& m = c.members[i];
      SCOPED_TRACE(m.name);
      FUNCDESC* f = nullptr;
      ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
      // oVft is a byte offset into the function table, so dividing by the pointer size gives the
      // slot. With 8-byte pointers the KeyFrame getter of ICompressedVideoFrame lies at 152, which
      // is slot 19, or 18 + 1.
      EXPECT_EQ(f->oVft / static_cast<int>(sizeof(void*)), c.firstSlot + static_cast<int>(i));
      EXPECT_EQ(f->invkind, static_cast<INVOKEKIND>(m.kind));
      EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_HRESULT);
      std::vector<std::string> got;
      for (SHORT p = 0; p < f->cParams; ++p) {
        const ELEMDESC& e = f->lprgelemdescParam[p];
        // A parameter without the out flag counts as "in". A getter's return value carries the out
        // flag in this half of the description, so it reads as "out" here.
        const bool out = e.paramdesc.wParamFlags & PARAMFLAG_FOUT;
        got.push_back((out ? "out " : "in ") + TypeText(info.get(), e.tdesc));
      }
      EXPECT_EQ(got, m.parameters);
      UniqueBstr name;
      EXPECT_EQ(info->GetDocumentation(f->memid, name.put(), nullptr, nullptr, nullptr), S_OK);
      // The library stores a property under its bare name, without get_ or put_, so both accessors
      // must give the same text and invkind above does the telling apart.
      EXPECT_EQ(Text(name.get()), m.name);
      // Appended in table order, so entry i here belongs to members[i] in the second pass.
      dispids[c.name].push_back(f->memid);
      info->ReleaseFuncDesc(f);
    }
  }

  // A get and its put share a DISPID; no two members of one chain do otherwise.
  const std::map<std::string, std::vector<std::string>> chains = {
      {"ICompressedVideoFrame", {"IMediaData", "ICompressedVideoFrame"}},
      {"IUncompressedVideoFrame", {"IMediaData", "IUncompressedVideoFrame"}},
      {"ICodecVideoFormat", {"IMediaFormat", "IVideoFormat", "ICodecVideoFormat"}},
      {"IMp3AudioFormat", {"IMediaFormat", "IAudioFormat", "IMp3AudioFormat"}},
  };
  std::map<std::string, const InterfaceCase*> byName;
  for (const InterfaceCase& c : Interfaces()) byName[c.name] = &c;
  for (const auto& [leaf, chain] : chains) {
    std::map<MEMBERID, std::string> owner;
    for (const std::string& name : chain) {
      const InterfaceCase& c = *byName.at(name);
      // The second bound keeps the index inside the collected list as well, which operator[]
      // creates empty for a name it has not seen.
      for (size_t i = 0; i < c.members.size() && i < dispids[name].size(); ++i) {
        // emplace keeps the first owner of a DISPID. The put of DataSize finds the entry its get
        // made and passes because the names are equal; a differently named member on the same
        // number fails.
        auto [at, inserted] = owner.emplace(dispids[name][i], c.members[i].name);
        if (!inserted) {
          EXPECT_EQ(at->second, c.members[i].name) << leaf << ": DISPID " << at->first;
        }
      }
    }
  }
}

// Checks the library's identity, then each class: its name, its kind, and the interfaces it lists,
// in order.
TEST_F(MediaTypeLibraryTest, LibraryAndClassesCarryTheirDefaultInterfaces) {
  TLIBATTR* library = nullptr;
  ASSERT_EQ(m_library->GetLibAttr(&library), S_OK);
  EXPECT_EQ(library->guid, LIBID_TeloMedia);
  EXPECT_EQ(library->wMajorVerNum, 1);
  EXPECT_EQ(library->wMinorVerNum, 0);
  m_library->ReleaseTLibAttr(library);
  UniqueBstr name;
  // Index -1 asks for the documentation of the library itself rather than of one of its types.
  ASSERT_EQ(m_library->GetDocumentation(-1, name.put(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Text(name.get()), "TeloMedia");

  // Interfaces are kept as pointers because a vector cannot hold references; like clsid, they
  // refer to constants that outlive the table.
  struct ClassCase {
    const char* name;
    const CLSID& clsid;
    std::vector<const IID*> interfaces;  // the default first
  };
  const ClassCase classes[] = {
      {"CompressedVideoFrame", CLSID_CompressedVideoFrame, {&IID_ICompressedVideoFrame}},
      {"UncompressedVideoFrame", CLSID_UncompressedVideoFrame, {&IID_IUncompressedVideoFrame}},
      {"AudioData", CLSID_AudioData, {&IID_IAudioData}},
      {"VideoFormat", CLSID_VideoFormat, {&IID_IVideoFormat}},
      {"H263VideoFormat", CLSID_H263VideoFormat, {&IID_IVideoFormat}},
      {"CodecVideoFormat", CLSID_CodecVideoFormat, {&IID_ICodecVideoFormat, &IID_ICodecVideoFormatAlt}},
      {"AudioFormat", CLSID_AudioFormat, {&IID_IAudioFormat}},
      {"Mp3AudioFormat", CLSID_Mp3AudioFormat, {&IID_IMp3AudioFormat}},
      {"VideoCodec", CLSID_VideoCodec, {&IID_IVideoCodec}},
      {"AudioCodec", CLSID_AudioCodec, {&IID_IAudioCodec}},
      {"VideoFrameTransform", CLSID_VideoFrameTransform, {&IID_IVideoFrameTransform}},
  };
  for (const ClassCase& c : classes) {
    SCOPED_TRACE(c.name);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(m_library->GetTypeInfoOfGuid(c.clsid, info.put()), S_OK);
    UniqueBstr className;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, className.put(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Text(className.get()), c.name);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    const UINT count = attributes->cImplTypes;
    info->ReleaseTypeAttr(attributes);
    // Fatal, because the loop reads c.interfaces at each index up to count.
    ASSERT_EQ(count, c.interfaces.size());
    for (UINT i = 0; i < count; ++i) {
      INT flags = 0;
      ASSERT_EQ(info->GetImplTypeFlags(i, &flags), S_OK);
      // Equality rather than a bit test, so another flag, such as one marking an event source,
      // fails as well. For CodecVideoFormat, index 0 must have just the default flag and index 1
      // none.
      EXPECT_EQ(flags, i == 0 ? IMPLTYPEFLAG_FDEFAULT : 0) << i;
      HREFTYPE ref = 0;
      ASSERT_EQ(info->GetRefTypeOfImplType(i, &ref), S_OK);
      ComPtr<ITypeInfo> implemented;
      ASSERT_EQ(info->GetRefTypeInfo(ref, implemented.put()), S_OK);
      ASSERT_EQ(implemented->GetTypeAttr(&attributes), S_OK);
      // The two halves of a dual interface share one IID, so the reference can be compared
      // directly, without going through VtableInfo.
      EXPECT_EQ(attributes->guid, *c.interfaces[i]) << i;
      implemented->ReleaseTypeAttr(attributes);
    }
  }
}

// Hosts read these numbers, by name from the type library or as numbers they wrote down: the
// compiled library, the header and the numbers themselves agree.
TEST_F(MediaTypeLibraryTest, EnumsCarryTheNumbersHostsUse) {
  // header is the value the compiler takes from the header; number is the same value written out
  // by hand, so a change to the enum cannot change both at once.
  struct Constant {
    const char* name;
    LONG header;
    LONG number;
  };
  struct EnumCase {
    const char* name;
    std::vector<Constant> constants;
  };
  // Values with the top bit set are written unsigned and cast, since they exceed the largest LONG,
  // 0x7FFFFFFF. The bottom two color spaces combine ColorSpace_DibRows with a pixel format:
  // 0x80000000 | 0x40 is 0x80000040.
  const EnumCase enums[] = {
      {"TeloMediaType",
       {{"MediaType_Audio", MediaType_Audio, 100},
        {"MediaType_UncompressedVideo", MediaType_UncompressedVideo, 201},
        {"MediaType_CompressedVideo", MediaType_CompressedVideo, 202}}},
      {"TeloAudioMode",
       {{"AudioMode_Decoding", AudioMode_Decoding, 20},
        {"AudioMode_Encoding", AudioMode_Encoding, 1000},
        {"AudioMode_Finishing", AudioMode_Finishing, 1001}}},
      {"TeloAudioInputKind", {{"AudioInput_HeaderInFront", AudioInput_HeaderInFront, 2}}},
      {"TeloCodecKind",
       {{"CodecKind_External", CodecKind_External, 0},
        {"CodecKind_H264", CodecKind_H264, 264},
        {"CodecKind_Hevc", CodecKind_Hevc, 265},
        {"CodecKind_H263", CodecKind_H263, 270},
        {"CodecKind_Vp6", CodecKind_Vp6, 300}}},
      {"TeloPushMode",
       {{"PushMode_Frame", PushMode_Frame, 0},
        {"PushMode_KeyFrame", PushMode_KeyFrame, 1},
        {"PushMode_Configuration", PushMode_Configuration, 2},
        {"PushMode_EndOfStream", PushMode_EndOfStream, 3}}},
      {"TeloMediaError",
       {{"MediaError_NotConfigured", MediaError_NotConfigured, static_cast<LONG>(0x80041001u)},
        {"MediaError_NoCodec", MediaError_NoCodec, static_cast<LONG>(0x80041002u)}}},
      {"TeloVideoCodecState",
       {{"VideoCodecState_Idle", VideoCodecState_Idle, 0},
        {"VideoCodecState_Encoding", VideoCodecState_Encoding, 1},
        {"VideoCodecState_Decoding", VideoCodecState_Decoding, 2}}},
      {"TeloColorSpace",
       {{"ColorSpace_None", ColorSpace_None, 0},
        {"ColorSpace_I420", ColorSpace_I420, 1},
        {"ColorSpace_Bgr32", ColorSpace_Bgr32, 0x40},
        {"ColorSpace_Bgr24", ColorSpace_Bgr24, 0x200},
        {"ColorSpace_DibRows", ColorSpace_DibRows, static_cast<LONG>(0x80000000u)},
        {"ColorSpace_DibBgr32", ColorSpace_DibBgr32, static_cast<LONG>(0x80000040u)},
        {"ColorSpace_DibBgr24", ColorSpace_DibBgr24, static_cast<LONG>(0x80000200u)}}},
  };
  for (const EnumCase& e : enums) {
    SCOPED_TRACE(e.name);
    EnumConstants expected;
    for (const Constant& c : e.constants) {
      // This ties the header to the number, and the comparison after the loop ties the library to
      // the number, so all three agree when both pass.
      EXPECT_EQ(c.header, c.number) << c.name;
      expected.emplace_back(c.name, c.number);
    }
    // The list is compared whole, so a constant that is added, dropped or moved in the library
    // fails, not just one with a changed value.
    EXPECT_EQ(ReadTypeLibraryEnum(m_library.get(), e.name), expected);
  }
}

}  // namespace
}  // namespace telo::test
