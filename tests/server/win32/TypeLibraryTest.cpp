// The registered type library, member by member against the interface tables hosts
// compile against: function-table slot, DISPID, invoke kind, parameter names and types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ServerModule.h"
#include "TeloFLVFile3.h"
#include "platform/Resources.h"
#include "support/win32/LateBound.h"
#include "support/win32/TypeLibraryEnum.h"

namespace telo::test {
namespace {

enum Direction { kIn, kOut };
// The values are those of INVOKEKIND, so a table entry can be cast and compared directly with a
// FUNCDESC's invkind.
enum Kind { kGet = INVOKE_PROPERTYGET, kPut = INVOKE_PROPERTYPUT, kMethod = INVOKE_FUNC };

// Describes a parameter as the function table has it. An out parameter's type is what the pointer
// leads to: {kOut, VT_I4} stands for a pointer to VT_I4.
struct Parameter {
  Direction direction;
  VARTYPE type;      // an out parameter is a pointer to this
  const char* name;  // null: the unnamed value of a put
};

// The slot is a zero-based position in the whole function table. IUnknown takes slots 0 to 2 and
// IDispatch 3 to 6, so an interface derived directly from IDispatch starts at 7.
struct Member {
  int slot;
  MEMBERID dispid;
  Kind kind;
  const char* name;
  std::vector<Parameter> parameters;
};

// Each DISPID is 0x60020000 plus the slot less 7, except that a put takes its get's number.
// CodecType's put in slot 9 therefore repeats 0x60020001, and slot 10 goes on with 0x60020003.
// Inserting a member would move the numbers of those after it.
const std::vector<Member> kCodecMembers = {
    {7, 0x60020000, kGet, "Status", {{kOut, VT_I4, "pVal"}}},
    {8, 0x60020001, kGet, "CodecType", {{kOut, VT_I4, "pVal"}}},
    {9, 0x60020001, kPut, "CodecType", {{kIn, VT_I4, nullptr}}},
    {10, 0x60020003, kGet, "NativeColorSpace", {{kOut, VT_I4, "pVal"}}},
    {11, 0x60020004, kMethod, "ResetCodec", {}},
    {12, 0x60020005, kGet, "IsEncoderAvailable", {{kOut, VT_BOOL, "pVal"}}},
    {13, 0x60020006, kMethod, "StartEncoder", {}},
    {14, 0x60020007, kMethod, "EncodeFrame", {{kIn, VT_I4, "Mode"}, {kIn, VT_UNKNOWN, "pVideo"}, {kOut, VT_UNKNOWN, "pCompressed"}}},
    {15, 0x60020008, kMethod, "StopEncoder", {}},
    {16, 0x60020009, kGet, "IsDecoderAvailable", {{kOut, VT_BOOL, "pVal"}}},
    {17, 0x6002000a, kMethod, "StartDecoder", {}},
    {18, 0x6002000b, kMethod, "DecodeFrame", {{kIn, VT_I4, "Mode"}, {kIn, VT_UNKNOWN, "pCompressed"}, {kOut, VT_UNKNOWN, "pVideo"}}},
    {19, 0x6002000c, kMethod, "StopDecoder", {}},
    {20, 0x6002000d, kGet, "videoFormat", {{kOut, VT_UNKNOWN, "pVal"}}},
    {21, 0x6002000d, kPut, "videoFormat", {{kIn, VT_UNKNOWN, nullptr}}},
    {22, 0x6002000f, kMethod, "SetAdditionalParam", {{kIn, VT_BSTR, "ParamName"}, {kIn, VT_VARIANT, "ParamValue"}}},
    {23, 0x60020010, kMethod, "GetAdditionalParam", {{kIn, VT_BSTR, "ParamName"}, {kOut, VT_VARIANT, "ParamValue"}}},
    {24, 0x60020011, kGet, "FramesCount", {{kOut, VT_I4, "pVal"}}},
    {25, 0x60020012, kGet, "FrameType", {{kOut, VT_I4, "pVal"}}},
};

// The DISPIDs here don't follow from the slots: they run from 300001, a get and its put share one,
// and they jump from 300044 to 300050 between slots 63 and 64. Rows must stay in slot order,
// because ExpectMembers pairs them with the library's functions by position.
const std::vector<Member> kFileMembers = {
    {7, 300001, kGet, "Status", {{kOut, VT_I4, "pVal"}}},
    {8, 300002, kMethod, "OpenFile", {{kIn, VT_BSTR, "fileName"}}},
    {9, 300003, kMethod, "CreateFileA", {{kIn, VT_BSTR, "fileName"}}},
    {10, 300004, kMethod, "CloseFile", {}},
    {11, 300005, kMethod, "SetAdditionalParam", {{kIn, VT_BSTR, "ParamName"}, {kIn, VT_VARIANT, "ParamValue"}}},
    {12, 300006, kMethod, "GetAdditionalParam", {{kIn, VT_BSTR, "ParamName"}, {kOut, VT_VARIANT, "ParamValue"}}},
    {13, 300007, kMethod, "ReadVideo", {{kOut, VT_UNKNOWN, "pVideo"}}},
    {14, 300008, kMethod, "ReadAudio", {{kIn, VT_R8, "Duration"}, {kOut, VT_UNKNOWN, "pAudio"}}},
    {15, 300009, kMethod, "ReadAudioSamples", {{kIn, VT_I4, "nSamples"}, {kOut, VT_UNKNOWN, "pAudio"}}},
    {16, 300010, kMethod, "ReadData", {{kOut, VT_UNKNOWN, "pData"}}},
    {17, 300011, kMethod, "WriteVideo", {{kIn, VT_UNKNOWN, "pVideo"}}},
    {18, 300012, kMethod, "WriteAudio", {{kIn, VT_UNKNOWN, "pAudio"}}},
    {19, 300013, kMethod, "WriteData", {{kIn, VT_UNKNOWN, "pData"}}},
    {20, 300014, kGet, "SeekEnabled", {{kOut, VT_BOOL, "pVal"}}},
    {21, 300015, kGet, "SeekMode", {{kOut, VT_I4, "pVal"}}},
    {22, 300015, kPut, "SeekMode", {{kIn, VT_I4, nullptr}}},
    {23, 300016, kMethod, "Seek", {{kIn, VT_R8, "nVal"}}},
    {24, 300017, kMethod, "SkipVideo", {{kIn, VT_R8, "nVal"}}},
    {25, 300018, kMethod, "SkipAudio", {{kIn, VT_R8, "nVal"}}},
    {26, 300019, kMethod, "SkipData", {{kIn, VT_R8, "nVal"}}},
    {27, 300020, kGet, "CompressedVideo", {{kOut, VT_BOOL, "pVal"}}},
    {28, 300020, kPut, "CompressedVideo", {{kIn, VT_BOOL, nullptr}}},
    {29, 300021, kGet, "CompressedAudio", {{kOut, VT_BOOL, "pVal"}}},
    {30, 300021, kPut, "CompressedAudio", {{kIn, VT_BOOL, nullptr}}},
    {31, 300022, kGet, "CompressedData", {{kOut, VT_BOOL, "pVal"}}},
    {32, 300022, kPut, "CompressedData", {{kIn, VT_BOOL, nullptr}}},
    {33, 300023, kGet, "videoFormat", {{kOut, VT_UNKNOWN, "pVal"}}},
    {34, 300023, kPut, "videoFormat", {{kIn, VT_UNKNOWN, nullptr}}},
    {35, 300024, kGet, "audioFormat", {{kOut, VT_UNKNOWN, "pVal"}}},
    {36, 300024, kPut, "audioFormat", {{kIn, VT_UNKNOWN, nullptr}}},
    {37, 300025, kGet, "dataFormat", {{kOut, VT_UNKNOWN, "pVal"}}},
    {38, 300025, kPut, "dataFormat", {{kIn, VT_UNKNOWN, nullptr}}},
    {39, 300026, kGet, "videoCurrentTime", {{kOut, VT_R8, "pVal"}}},
    {40, 300027, kGet, "audioCurrentTime", {{kOut, VT_R8, "pVal"}}},
    {41, 300028, kGet, "dataCurrentTime", {{kOut, VT_R8, "pVal"}}},
    {42, 300029, kGet, "videoDuration", {{kOut, VT_R8, "pVal"}}},
    {43, 300030, kGet, "audioDuration", {{kOut, VT_R8, "pVal"}}},
    {44, 300031, kGet, "dataDuration", {{kOut, VT_R8, "pVal"}}},
    {45, 300032, kGet, "videoTracksCount", {{kOut, VT_I4, "pVal"}}},
    {46, 300032, kPut, "videoTracksCount", {{kIn, VT_I4, nullptr}}},
    {47, 300033, kGet, "audioTracksCount", {{kOut, VT_I4, "pVal"}}},
    {48, 300033, kPut, "audioTracksCount", {{kIn, VT_I4, nullptr}}},
    {49, 300034, kGet, "dataTracksCount", {{kOut, VT_I4, "pVal"}}},
    {50, 300034, kPut, "dataTracksCount", {{kIn, VT_I4, nullptr}}},
    {51, 300035, kGet, "videoTrackNumber", {{kOut, VT_I4, "pVal"}}},
    {52, 300035, kPut, "videoTrackNumber", {{kIn, VT_I4, nullptr}}},
    {53, 300036, kGet, "audioTrackNumber", {{kOut, VT_I4, "pVal"}}},
    {54, 300036, kPut, "audioTrackNumber", {{kIn, VT_I4, nullptr}}},
    {55, 300037, kGet, "dataTrackNumber", {{kOut, VT_I4, "pVal"}}},
    {56, 300037, kPut, "dataTrackNumber", {{kIn, VT_I4, nullptr}}},
    {57, 300038, kGet, "availableVideoFormatsCount", {{kOut, VT_I4, "pVal"}}},
    {58, 300039, kGet, "availableVideoFormat", {{kIn, VT_I4, "Index"}, {kOut, VT_UNKNOWN, "pVal"}}},
    {59, 300040, kGet, "availableAudioFormatsCount", {{kOut, VT_I4, "pVal"}}},
    {60, 300041, kGet, "availableAudioFormat", {{kIn, VT_I4, "Index"}, {kOut, VT_UNKNOWN, "pVal"}}},
    {61, 300042, kGet, "availableDataFormatsCount", {{kOut, VT_I4, "pVal"}}},
    {62, 300043, kGet, "availableDataFormat", {{kIn, VT_I4, "Index"}, {kOut, VT_UNKNOWN, "pVal"}}},
    {63, 300044, kGet, "VideoFrameTrasformFilter", {{kOut, VT_UNKNOWN, "pVal"}}},
    {64, 300050, kGet, "ExtraData", {{kOut, VT_UNKNOWN, "pVal"}}},
    {65, 300050, kPut, "ExtraData", {{kIn, VT_UNKNOWN, nullptr}}},
    {66, 300051, kGet, "ExtraDataEnabled", {{kOut, VT_BOOL, "pVal"}}},
    {67, 300051, kPut, "ExtraDataEnabled", {{kIn, VT_BOOL, nullptr}}},
};

// DISPIDs start again at 1 here and in the options table below. They need to be unique only within
// one interface, and each of these has its own IDispatch.
const std::vector<Member> kFileExMembers = {
    {7, 1, kGet, "DamagedCount", {{kOut, VT_I4, "pVal"}}},
    {8, 2, kMethod, "GetDamaged", {{kIn, VT_I4, "Index"}, {kOut, VT_R8, "Offset"}, {kOut, VT_R8, "Bytes"}}},
};

const std::vector<Member> kFileOptionsMembers = {
    {7, 1, kGet, "KeyframeIndex", {{kOut, VT_BOOL, "pVal"}}},
    {8, 1, kPut, "KeyframeIndex", {{kIn, VT_BOOL, nullptr}}},
};

// COM treats a null BSTR as an empty string, so both give "". The length comes from SysStringLen
// rather than from a search for a terminator.
std::string Text(BSTR s) { return s ? Narrow(WString(s, SysStringLen(s))) : std::string(); }

// The order of setup matters: COM is initialised first, then the server registers, and only then
// is the library looked up through the registry, so the tests see what that registration wrote.
class TypeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SUCCEEDED also accepts S_FALSE, which means COM was already initialised on this thread; that
    // call too needs the matching CoUninitialize in TearDown.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_EQ(Server().registerServer(), S_OK);
    ASSERT_EQ(LoadRegTypeLib(LIBID_TeloFLVFile3, 1, 0, 0x409, m_library.put()), S_OK);
  }

  // The function-table half of a dual interface.
  ComPtr<ITypeInfo> VtableInfo(REFIID iid) {
    // For a dual interface the lookup by GUID gives the dispatch half, whose functions are
    // described as a late-bound caller sees them, without the HRESULT.
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(m_library->GetTypeInfoOfGuid(iid, info.put()), S_OK);
    HREFTYPE ref = 0;
    // Index -1 is the special value that asks a dual interface's dispatch half for its
    // function-table half.
    EXPECT_EQ(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), S_OK);
    ComPtr<ITypeInfo> vtable;
    EXPECT_EQ(info->GetRefTypeInfo(ref, vtable.put()), S_OK);
    return vtable;
  }

  // Compares one interface with its table, function i against row i. Only the interface's own
  // functions are counted, so inherited ones are not expected in the table. With helpStrings false
  // the help text must be empty, not merely ignored.
  void ExpectMembers(REFIID iid, const std::vector<Member>& expected, bool helpStrings) {
    ComPtr<ITypeInfo> info = VtableInfo(iid);
    ASSERT_TRUE(info);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    // Copied out because the attributes are released before the loop that needs the count.
    const UINT count = attributes->cFuncs;
    // TKIND_INTERFACE confirms that VtableInfo reached the function-table half; the other half
    // would be TKIND_DISPATCH.
    EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
    info->ReleaseTypeAttr(attributes);
    // Has to be fatal, since the loop indexes the table by the library's count.
    ASSERT_EQ(count, expected.size());
    for (UINT i = 0; i < count; ++i) {
      const Member& m = expected[i];
      SCOPED_TRACE(std::string(m.name) + " slot " + std::to_string(m.slot));
      FUNCDESC* f = nullptr;
      ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
      // oVft is an offset in bytes, not an index: with 8-byte pointers, offset 56 is slot 7.
      EXPECT_EQ(f->oVft / static_cast<int>(sizeof(void*)), m.slot);
      EXPECT_EQ(f->memid, m.dispid);
      EXPECT_EQ(f->invkind, static_cast<INVOKEKIND>(m.kind));
      // In the function-table half the function itself returns HRESULT, and a property's value
      // comes back through its last, out parameter.
      EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_HRESULT);
      // Fatal as well, because the expected count bounds the reads from lprgelemdescParam below.
      ASSERT_EQ(static_cast<size_t>(f->cParams), m.parameters.size());
      for (size_t p = 0; p < m.parameters.size(); ++p) {
        const Parameter& want = m.parameters[p];
        const ELEMDESC& got = f->lprgelemdescParam[p];
        const USHORT flags = got.paramdesc.wParamFlags;
        if (want.direction == kOut) {
          EXPECT_TRUE(flags & PARAMFLAG_FOUT) << p;
          // lptdesc is meaningful only for a pointer type, so this check must pass before the next
          // line follows it.
          ASSERT_EQ(got.tdesc.vt, VT_PTR) << p;
          EXPECT_EQ(got.tdesc.lptdesc->vt, want.type) << p;
        } else {
          EXPECT_TRUE(flags & PARAMFLAG_FIN) << p;
          // An in parameter must be in only; one marked both ways would let the callee write back.
          EXPECT_FALSE(flags & PARAMFLAG_FOUT) << p;
          EXPECT_EQ(got.tdesc.vt, want.type) << p;
        }
      }
      info->ReleaseFuncDesc(f);

      UniqueBstr name, help;
      // Looked up by DISPID, not by position, so a get and its put reach the same name.
      ASSERT_EQ(info->GetDocumentation(m.dispid, name.put(), help.put(), nullptr, nullptr), S_OK);
      EXPECT_EQ(Text(name.get()), m.name);
      // The help text is made of the kind and the name, as in "property Status" or "method
      // ResetCodec".
      if (helpStrings)
        EXPECT_EQ(Text(help.get()), std::string(m.kind == kMethod ? "method " : "property ") + m.name);
      else
        EXPECT_EQ(Text(help.get()), "");
      if (m.kind == kPut) continue;  // a put's value is unnamed; its get holds the names
      // Eight is ample: the longest list is a name with three parameters. The caller owns each
      // returned string and frees it once copied.
      BSTR names[8] = {};
      UINT found = 0;
      ASSERT_EQ(info->GetNames(m.dispid, names, 8, &found), S_OK);
      std::vector<std::string> got;
      for (UINT n = 0; n < found; ++n) {
        got.push_back(Text(names[n]));
        SysFreeString(names[n]);
      }
      // GetNames puts the member's name first and its parameters after it in order, so EncodeFrame
      // gives EncodeFrame, Mode, pVideo, pCompressed.
      std::vector<std::string> want = {m.name};
      // Puts were skipped above, so no name is null here; building a std::string from a null
      // pointer would be undefined.
      for (const Parameter& p : m.parameters) want.push_back(p.name);
      EXPECT_EQ(got, want);
    }
  }

  void TearDown() override {
    // Released by hand because the member's own destructor runs after TearDown, when COM may
    // already be shut down on this thread.
    m_library = nullptr;
    CoUninitialize();
  }

  ComPtr<ITypeLib> m_library;
};

// Of the interfaces checked against tables, this is the one expected to carry help strings.
TEST_F(TypeLibraryTest, CodecInterfaceMatchesItsTable) { ExpectMembers(IID_ITeloExternalCodec, kCodecMembers, true); }

TEST_F(TypeLibraryTest, FileInterfaceMatchesItsTable) {
  ExpectMembers(IID_ITeloVideoFileTemplate, kFileMembers, false);
  // The members belong to ITeloVideoFileTemplate. IFLVFile3 must have no function of its own and
  // must name that interface as its direct base.
  ComPtr<ITypeInfo> derived = VtableInfo(IID_IFLVFile3);
  ASSERT_TRUE(derived);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(derived->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->cFuncs, 0) << "IFLVFile3 adds nothing";
  derived->ReleaseTypeAttr(attributes);
  HREFTYPE ref = 0;
  // For an interface, implemented type 0 is the one it derives from.
  ASSERT_EQ(derived->GetRefTypeOfImplType(0, &ref), S_OK);
  ComPtr<ITypeInfo> base;
  ASSERT_EQ(derived->GetRefTypeInfo(ref, base.put()), S_OK);
  ASSERT_EQ(base->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->guid, IID_ITeloVideoFileTemplate);
  base->ReleaseTypeAttr(attributes);
}

// The component's own interface: a dual interface of its own, answered by QueryInterface,
// with its own type information behind its IDispatch, which late-bound callers call.
TEST_F(TypeLibraryTest, FileExtensionInterfaceMatchesItsTable) {
  ExpectMembers(IID_ITeloFLVFileEx, kFileExMembers, false);
  ComPtr<ITeloFLVFileEx> extension;
  // Asks for the extension at creation, so success also shows that the object answers
  // QueryInterface for it.
  ASSERT_EQ(CoCreateInstance(CLSID_CFLVFile3, nullptr, CLSCTX_INPROC_SERVER, IID_ITeloFLVFileEx, extension.put_void()),
            S_OK);
  UINT count = 0;
  ASSERT_EQ(extension->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(extension->GetTypeInfo(0, 0, info.put()), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  // The type information has to be that of the extension itself, not of the object's main
  // interface, or DISPIDs 1 and 2 would not lead to its members.
  EXPECT_EQ(attributes->guid, IID_ITeloFLVFileEx);
  info->ReleaseTypeAttr(attributes);
  // Late bound by DISPID: no file is open, so no damage; no stretch 0.
  UniqueVariant result;
  ASSERT_EQ(GetProperty(extension.get(), 1, &result), S_OK);
  EXPECT_EQ(result.type(), VT_I4);
  EXPECT_EQ(result.get().lVal, 0);
  VARIANT arguments[3];
  // Passed by reference as the two out parameters of GetDamaged.
  double offset = -1, bytes = -1;
  arguments[0].vt = VT_BYREF | VT_R8;  // in reverse order: Bytes, Offset, Index
  arguments[0].pdblVal = &bytes;
  arguments[1].vt = VT_BYREF | VT_R8;
  arguments[1].pdblVal = &offset;
  arguments[2].vt = VT_I4;
  arguments[2].lVal = 0;
  // Three positional arguments and no named ones.
  DISPPARAMS call = {arguments, nullptr, 3, 0};
  EXCEPINFO exception = {};
  // When the method itself fails, Invoke returns DISP_E_EXCEPTION and the method's own HRESULT
  // travels in scode.
  EXPECT_EQ(extension->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &call, result.put(), &exception, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, static_cast<HRESULT>(0x8004030A));
  // The caller owns the strings in EXCEPINFO. SysFreeString accepts null, so it doesn't matter
  // which of them were filled.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
}

// The writing options: a dual interface of their own, answered by QueryInterface, that
// late-bound hosts call by the name and DISPID the type library gives.
TEST_F(TypeLibraryTest, FileOptionsAnswerLateBoundCalls) {
  ExpectMembers(IID_ITeloFLVFileOptions, kFileOptionsMembers, false);
  ComPtr<ITeloFLVFileOptions> options;
  ASSERT_EQ(CoCreateInstance(CLSID_CFLVFile3, nullptr, CLSCTX_INPROC_SERVER, IID_ITeloFLVFileOptions,
                             options.put_void()),
            S_OK);
  UINT count = 0;
  ASSERT_EQ(options->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  // The name is resolved first and the DISPID it yields is used for the calls, which is the path a
  // scripting host takes.
  const DISPID id = DispIdOf(options.get(), OLESTR("KeyframeIndex"));
  EXPECT_EQ(id, 1);

  UniqueVariant result;
  ASSERT_EQ(GetProperty(options.get(), id, &result), S_OK);
  EXPECT_EQ(result.type(), VT_BOOL);
  // The option is off in a new object.
  EXPECT_EQ(result.get().boolVal, VARIANT_FALSE);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BOOL;
  value.boolVal = VARIANT_TRUE;
  ASSERT_EQ(PutProperty(options.get(), id, value), S_OK);
  VARIANT_BOOL on = VARIANT_FALSE;
  // Set late bound and read through the function table, then late bound again: both routes must
  // reach the same stored option.
  ASSERT_EQ(options->get_KeyframeIndex(&on), S_OK);
  // VARIANT_TRUE is -1, so the comparison is with that constant and not with 1.
  EXPECT_EQ(on, VARIANT_TRUE);
  ASSERT_EQ(GetProperty(options.get(), id, &result), S_OK);
  EXPECT_EQ(result.get().boolVal, VARIANT_TRUE);
  // DISPID 2 is GetDamaged on ITeloFLVFileEx but nothing on this interface, so the lookup must
  // stay within the interface called.
  EXPECT_EQ(GetProperty(options.get(), 2, &result), DISP_E_MEMBERNOTFOUND);
}

TEST_F(TypeLibraryTest, LibraryAndClassesCarryTheirAttributes) {
  TLIBATTR* library = nullptr;
  ASSERT_EQ(m_library->GetLibAttr(&library), S_OK);
  EXPECT_EQ(library->wMajorVerNum, 1);
  EXPECT_EQ(library->wMinorVerNum, 0);
  EXPECT_EQ(library->lcid, 0x409u);
  m_library->ReleaseTLibAttr(library);
  UniqueBstr name, help;
  // Index -1 asks for the documentation of the library itself rather than of one of its types.
  ASSERT_EQ(m_library->GetDocumentation(-1, name.put(), help.put(), nullptr, nullptr), S_OK);
  EXPECT_EQ(Text(name.get()), "TeloFLVFile3");
  EXPECT_EQ(Text(help.get()), "TeloFLVFile3 1.0 Type Library");

  // The expected flags are compared for equality, so an extra flag in the library fails as much as
  // a missing one.
  struct Implemented {
    const IID* iid;
    int flags;
  };
  struct ClassCase {
    const CLSID& clsid;
    const char* help;
    std::vector<Implemented> interfaces;
  };
  // Interfaces are compared by index, so their order counts. CFLVFile3 has two defaults, one for
  // the interface it implements and one, marked as a source, for the events it fires.
  // ITeloFLVFileEx and ITeloFLVFileOptions are not listed by the class although the object answers
  // for both, and the count check below holds the library to that.
  const ClassCase classes[] = {
      {CLSID_CTeloExternalCodec, "TeloExternalCodec Class", {{&IID_ITeloExternalCodec, IMPLTYPEFLAG_FDEFAULT}}},
      {CLSID_CFLVFile3,
       "TeloFLVFile Class",
       {{&IID_IFLVFile3, IMPLTYPEFLAG_FDEFAULT},
        {&IID_ITeloVideoFileTemplate, 0},
        {&DIID__IFLVFile3Events, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}}},
  };
  for (const ClassCase& c : classes) {
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(m_library->GetTypeInfoOfGuid(c.clsid, info.put()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FCANCREATE);
    const UINT count = attributes->cImplTypes;
    info->ReleaseTypeAttr(attributes);
    UniqueBstr classHelp;
    // MEMBERID_NIL selects the help text of the class itself instead of one of its members.
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, nullptr, classHelp.put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(Text(classHelp.get()), c.help);
    // Fatal because i indexes the expected interfaces in the loop.
    ASSERT_EQ(count, c.interfaces.size()) << c.help;
    for (UINT i = 0; i < count; ++i) {
      INT flags = 0;
      ASSERT_EQ(info->GetImplTypeFlags(i, &flags), S_OK);
      EXPECT_EQ(flags, c.interfaces[i].flags) << c.help << " " << i;
      // Going from a class to an interface takes two steps: a reference handle for index i, then
      // the type information behind that handle.
      HREFTYPE ref = 0;
      ASSERT_EQ(info->GetRefTypeOfImplType(i, &ref), S_OK);
      ComPtr<ITypeInfo> implemented;
      ASSERT_EQ(info->GetRefTypeInfo(ref, implemented.put()), S_OK);
      ASSERT_EQ(implemented->GetTypeAttr(&attributes), S_OK);
      EXPECT_EQ(attributes->guid, *c.interfaces[i].iid) << c.help << " " << i;
      implemented->ReleaseTypeAttr(attributes);
    }
  }
}

TEST_F(TypeLibraryTest, EventInterfaceHasProcessVideoFile) {
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(m_library->GetTypeInfoOfGuid(DIID__IFLVFile3Events, info.put()), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  // A plain dispatch interface with no function-table half, so it is examined directly and not
  // through VtableInfo.
  EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
  const UINT count = attributes->cFuncs;
  info->ReleaseTypeAttr(attributes);
  ASSERT_EQ(count, 1u);
  FUNCDESC* f = nullptr;
  ASSERT_EQ(info->GetFuncDesc(0, &f), S_OK);
  EXPECT_EQ(f->memid, 1);
  EXPECT_EQ(f->invkind, INVOKE_FUNC);
  ASSERT_EQ(f->cParams, 3);
  EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_I4);
  EXPECT_EQ(f->lprgelemdescParam[1].tdesc.vt, VT_I4);
  // Cancel is a pointer to a 16-bit integer, marked both in and out, so an event handler can
  // change the value for the caller that fires the event.
  ASSERT_EQ(f->lprgelemdescParam[2].tdesc.vt, VT_PTR);
  EXPECT_EQ(f->lprgelemdescParam[2].tdesc.lptdesc->vt, VT_I2);
  EXPECT_EQ(f->lprgelemdescParam[2].paramdesc.wParamFlags & (PARAMFLAG_FIN | PARAMFLAG_FOUT),
            PARAMFLAG_FIN | PARAMFLAG_FOUT);
  info->ReleaseFuncDesc(f);
  // Room for exactly the event's name and its three parameters.
  BSTR names[4] = {};
  UINT found = 0;
  ASSERT_EQ(info->GetNames(1, names, 4, &found), S_OK);
  std::vector<std::string> got;
  for (UINT n = 0; n < found; ++n) {
    got.push_back(Text(names[n]));
    SysFreeString(names[n]);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"ProcessVideoFile", "ID", "Percent", "Cancel"}));
}

// Late binding to the codec goes through the type library: names and DISPIDs from it.
TEST_F(TypeLibraryTest, CodecAnswersLateBoundCallsAndNamesItsClass) {
  // Held only as IDispatch, so each call on the codec goes through names and DISPIDs, never
  // through its function table.
  ComPtr<IDispatch> codec;
  ASSERT_EQ(CoCreateInstance(CLSID_CTeloExternalCodec, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, codec.put_void()),
            S_OK);
  UINT count = 0;
  ASSERT_EQ(codec->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  const DISPID id = DispIdOf(codec.get(), OLESTR("NativeColorSpace"));
  EXPECT_EQ(id, 0x60020003);
  UniqueVariant result;
  ASSERT_EQ(GetProperty(codec.get(), id, &result), S_OK);
  EXPECT_EQ(result.type(), VT_I4);
  EXPECT_EQ(result.get().lVal, 512);
  // This DISPID is Status in the codec table, and 0 is ExternalCodecStatus_Idle: a codec that was
  // never started is idle.
  ASSERT_EQ(GetProperty(codec.get(), 0x60020000, &result), S_OK);
  EXPECT_EQ(result.get().lVal, 0);
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  // An unknown DISPID must be refused with this code even though the call carries no arguments and
  // is otherwise well formed.
  EXPECT_EQ(codec->Invoke(0x12345, IID_NULL, 0, DISPATCH_METHOD, &none, result.put(), nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);

  // IProvideClassInfo must lead to the class's own coclass entry, so both classes are created and
  // the GUID found is compared with the one asked for.
  for (const CLSID* clsid : {&CLSID_CTeloExternalCodec, &CLSID_CFLVFile3}) {
    ComPtr<IProvideClassInfo> provider;
    ASSERT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IProvideClassInfo, provider.put_void()),
              S_OK);
    ComPtr<ITypeInfo> classInfo;
    ASSERT_EQ(provider->GetClassInfo(classInfo.put()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(classInfo->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    EXPECT_EQ(attributes->guid, *clsid);
    classInfo->ReleaseTypeAttr(attributes);
  }
}

// Hosts read the external codec's Status by these numbers; the media library's video codec
// numbers its State otherwise (TeloMedia.idl), and each stays as its hosts read it.
TEST_F(TypeLibraryTest, CodecStatusEnumCarriesTheNumbersHostsUse) {
  // The numbers exist twice, in the header that C++ hosts compile against and in the type library
  // that other hosts read. The first three checks cover the header, the last one the library, and
  // a change has to be made in both.
  EXPECT_EQ(ExternalCodecStatus_Idle, 0);
  EXPECT_EQ(ExternalCodecStatus_Decoding, 1);
  EXPECT_EQ(ExternalCodecStatus_Encoding, 2);
  const EnumConstants expected = {
      {"ExternalCodecStatus_Idle", 0}, {"ExternalCodecStatus_Decoding", 1}, {"ExternalCodecStatus_Encoding", 2}};
  EXPECT_EQ(ReadTypeLibraryEnum(m_library.get(), "TeloExternalCodecStatus"), expected);
}

}  // namespace
}  // namespace telo::test
