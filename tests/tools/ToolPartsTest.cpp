// The tool's own small parts whose output is fixed byte for byte: MD5 digests and JSON text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/flvtool/JsonWriter.h"
#include "tools/flvtool/Md5.h"

namespace telo::flvtool {
namespace {

struct DigestCase {
  std::string message;
  const char* digest;
};

// The test suite of RFC 1321, plus lengths around the 56-byte padding boundary.
TEST(Md5, DigestsOfKnownMessages) {
  const DigestCase cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
  };
  for (const DigestCase& c : cases) {
    Md5 md5;
    md5.Update(reinterpret_cast<const uint8_t*>(c.message.data()), c.message.size());
    EXPECT_EQ(md5.FinishHex(), c.digest) << c.message.size() << " bytes";
  }
}

TEST(Md5, PiecesGiveTheDigestOfTheWhole) {
  const std::string message(1000, 'q');
  Md5 whole;
  whole.Update(reinterpret_cast<const uint8_t*>(message.data()), message.size());
  Md5 pieces;
  for (size_t at = 0, step = 1; at < message.size(); at += step, step = step * 2 + 1)
    pieces.Update(reinterpret_cast<const uint8_t*>(message.data()) + at, std::min(step, message.size() - at));
  EXPECT_EQ(pieces.FinishHex(), whole.FinishHex());
}

TEST(JsonWriter, EscapesWhatJsonRequiresAndWritesOtherCharactersAsUtf16Escapes) {
  struct Case {
    std::string text;
    const char* json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
      {"caf\xc3\xa9", "\"caf\\u00e9\""},
      {"\xf0\x9f\x8e\xac", "\"\\ud83c\\udfac\""},
      {"bad\xff", "\"bad\\ufffd\""},
  };
  for (const Case& c : cases) {
    JsonWriter json;
    json.String(c.text);
    EXPECT_EQ(json.Text(), c.json);
  }
}

TEST(JsonWriter, PlacesCommasAndWritesNumbersShortestAndNonFiniteAsNull) {
  JsonWriter json;
  json.BeginObject();
  json.NumberField("rate", 29.97);
  json.NumberField("whole", 25.0);
  json.NumberField("bitRate", 800000.0);
  json.NumberField("tiny", 1.5e-9);
  json.NumberField("huge", 2e300);
  json.NumberField("nan", std::nan(""));
  json.IntegerField("big", 4000000000LL);
  json.Key("none");
  json.Null();
  json.Key("inner");
  json.BeginObject();
  json.Key("yes");
  json.Boolean(true);
  json.EndObject();
  json.EndObject();
  EXPECT_EQ(json.Text(), R"({"rate":29.97,"whole":25,"bitRate":800000,"tiny":1.5e-09,"huge":2e+300,"nan":null,)"
                         R"("big":4000000000,"none":null,"inner":{"yes":true}})");
}

}  // namespace
}  // namespace telo::flvtool
