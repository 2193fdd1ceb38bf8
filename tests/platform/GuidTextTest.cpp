/*
 * Checks the conversions between a GUID and its text against fixed expectations. A sample goes out
 * through StringFromGUID2 and StringFromCLSID and comes back through CLSIDFromString and
 * IIDFromString; malformed and null text is then fed to both parsers. The parsers are tested side
 * by side because they agree on good and null text but can report different errors for bad text.
 * The last tests compare the interface identifiers with literal strings and with __uuidof.
 */
#include "PlatformTestSupport.h"

namespace telo::test {
namespace {

// The first two bytes of the last member print as the fourth group, 88E3, and the other six as the
// fifth.
constexpr GUID kSample = {0x6134932f, 0xbe31, 0x49a9, {0x88, 0xe3, 0xaa, 0xdc, 0xdc, 0x20, 0xe7, 0x48}};

TEST(GuidText, RegistryFormRoundTrips) {
  OLECHAR text[kGuidChars];
  // Success returns the characters written with the terminator counted, so it equals the full
  // buffer size. One place fewer gives 0, not a shortened text.
  ASSERT_EQ(StringFromGUID2(kSample, text, kGuidChars), kGuidChars);
  EXPECT_EQ(OleString(text), OleString(OLESTR("{6134932F-BE31-49A9-88E3-AADCDC20E748}")));
  EXPECT_EQ(StringFromGUID2(kSample, text, kGuidChars - 1), 0) << "no room for the terminator";

  LPOLESTR allocated = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &allocated), S_OK);
  EXPECT_EQ(OleString(allocated), OleString(text));
  // StringFromCLSID allocates its text with the COM task allocator, so the caller frees it this
  // way.
  CoTaskMemFree(allocated);

  GUID back{};
  EXPECT_EQ(CLSIDFromString(text, &back), S_OK);
  EXPECT_EQ(back, kSample);
  // Cleared so that the second parse cannot pass on the value the first one left.
  back = GUID{};
  EXPECT_EQ(IIDFromString(OLESTR("{6134932f-be31-49a9-88e3-aadcdc20e748}"), &back), S_OK) << "lower case reads";
  EXPECT_EQ(back, kSample);
}

TEST(GuidText, MalformedStringsAreRefused) {
  struct Case {
    const OLECHAR* text;
    HRESULT clsid;  // CLSIDFromString, which also tries the text as a ProgID
    HRESULT iid;    // IIDFromString
  };
  // IIDFromString separates a wrong length from a wrong character. The rows with 36, 37 and 0
  // characters give E_INVALIDARG, while those with all 38 characters but a bad bracket, digit or
  // dash give CO_E_IIDSTRING. CLSIDFromString answers CO_E_CLASSSTRING for both kinds.
  const Case cases[] = {
      {OLESTR("6134932F-BE31-49A9-88E3-AADCDC20E748"), CO_E_CLASSSTRING, E_INVALIDARG},
      {OLESTR("(6134932F-BE31-49A9-88E3-AADCDC20E748)"), CO_E_CLASSSTRING, CO_E_IIDSTRING},
      {OLESTR("{6134932F-BE31-49A9-88E3-AADCDC20E74}"), CO_E_CLASSSTRING, E_INVALIDARG},
      {OLESTR("{6134932F-BE31-49A9-88E3-AADCDC20E74G}"), CO_E_CLASSSTRING, CO_E_IIDSTRING},
      {OLESTR("{6134932F+BE31-49A9-88E3-AADCDC20E748}"), CO_E_CLASSSTRING, CO_E_IIDSTRING},
      {OLESTR("{6134932F-BE31-49A9-88E3AAADCDC20E748}"), CO_E_CLASSSTRING, CO_E_IIDSTRING},
      {OLESTR(""), CO_E_CLASSSTRING, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToAnsi(OleString(c.text)));
    // Left unset because only the results are compared, not what a failed parse leaves here.
    GUID guid;
    EXPECT_EQ(CLSIDFromString(c.text, &guid), c.clsid);
    EXPECT_EQ(IIDFromString(c.text, &guid), c.iid);
  }
}

TEST(GuidText, NullStringIsTheNullGuid) {
  // Starts from a non-null value, so the comparison proves that the call wrote GUID_NULL.
  GUID guid = kSample;
  EXPECT_EQ(CLSIDFromString(nullptr, &guid), S_OK);
  EXPECT_EQ(guid, GUID_NULL);
  guid = kSample;
  EXPECT_EQ(IIDFromString(nullptr, &guid), S_OK);
  EXPECT_EQ(guid, GUID_NULL);
}

// Under Wine these are the Windows SDK's identifiers, so the table checks the stand-in's.
TEST(GuidText, InterfaceIdentifiersAreWindowsOwn) {
  struct Case {
    const IID& iid;
    const OLECHAR* text;
  };
  const Case cases[] = {
      {IID_IUnknown, OLESTR("{00000000-0000-0000-C000-000000000046}")},
      {IID_IClassFactory, OLESTR("{00000001-0000-0000-C000-000000000046}")},
      {IID_IDispatch, OLESTR("{00020400-0000-0000-C000-000000000046}")},
      {IID_ITypeInfo, OLESTR("{00020401-0000-0000-C000-000000000046}")},
      {IID_ITypeLib, OLESTR("{00020402-0000-0000-C000-000000000046}")},
      {IID_IErrorInfo, OLESTR("{1CF2B120-547D-101B-8E65-08002B2BD119}")},
      {IID_ICreateErrorInfo, OLESTR("{22F03340-547D-101B-8E65-08002B2BD119}")},
      {IID_ISupportErrorInfo, OLESTR("{DF0B3D60-548F-101B-8E65-08002B2BD119}")},
      {IID_IConnectionPoint, OLESTR("{B196B286-BAB4-101A-B69C-00AA00341D07}")},
      {IID_IConnectionPointContainer, OLESTR("{B196B284-BAB4-101A-B69C-00AA00341D07}")},
      {IID_IEnumConnections, OLESTR("{B196B287-BAB4-101A-B69C-00AA00341D07}")},
      {IID_IEnumConnectionPoints, OLESTR("{B196B285-BAB4-101A-B69C-00AA00341D07}")},
      {IID_IProvideClassInfo, OLESTR("{B196B283-BAB4-101A-B69C-00AA00341D07}")},
      {IID_IProvideClassInfo2, OLESTR("{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}")},
      {IID_IPropertyNotifySink, OLESTR("{9BFBBC02-EFF1-101A-84ED-00AA00341D07}")},
      {IID_IRunnableObject, OLESTR("{00000126-0000-0000-C000-000000000046}")},
      {GUID_NULL, OLESTR("{00000000-0000-0000-0000-000000000000}")},
  };
  // Compares text rather than parsed GUIDs, so the check does not depend on the parsers. GuidText
  // gives an empty string when the conversion fails, which matches no row.
  for (const Case& c : cases) EXPECT_EQ(GuidText(c.iid), OleString(c.text));
}

TEST(GuidText, UuidofNamesTheSameIdentifiers) {
  EXPECT_EQ(__uuidof(IUnknown), IID_IUnknown);
  EXPECT_EQ(__uuidof(IClassFactory), IID_IClassFactory);
  EXPECT_EQ(__uuidof(IDispatch), IID_IDispatch);
  EXPECT_EQ(__uuidof(IErrorInfo), IID_IErrorInfo);
  EXPECT_EQ(__uuidof(IConnectionPointContainer), IID_IConnectionPointContainer);
  EXPECT_EQ(__uuidof(IProvideClassInfo2), IID_IProvideClassInfo2);
  // A null pointer is enough: the identifier must come from the expression's type, as there is no
  // object to ask.
  IDispatch* dispatch = nullptr;
  EXPECT_EQ(__uuidof(dispatch), IID_IDispatch) << "an expression names its pointee's identifier";
}

}  // namespace
}  // namespace telo::test
