// The declaration stream format: exact bytes and round trips.
#include <gtest/gtest.h>

#include <sstream>

#include "model/PasSrc.h"
#include "base/Exceptions.h"

namespace {

using namespace std::string_literals;

// Serializes a single record in isolation so its exact bytes can be checked.
std::string Saved(const TidName& rec) {
  std::ostringstream out;
  rec.SaveToStream(out);
  return out.str();
}

TEST(StreamFormat, WorkedTypeExample) {
  TidType type("TFoo", 3, 5, 1000);
  type.Text = "Integer";
  // The checksum takes eight bytes.
  const std::string expected = "\xE8\x03\x00\x00\x00\x00\x00\x00" "\x04\x00" "TFoo" "\x03\x00\x00\x00"
                               "\x05\x00\x00\x00" "\x07\x00" "Integer"s;
  // The listed bytes add up to 31.
  EXPECT_EQ(expected.size(), 31u);
  EXPECT_EQ(Saved(type), expected);
}

// Each case starts with the same header as in the worked example, and only its tail differs. A var
// adds ValueCrc -1 as eight 0xFF bytes and then its text. A proc writes a flag byte after its
// text, 0 without a body and 0xFF before a nested implementation record. A field adds FieldCrc in
// four bytes, and a class with no other content ends in zero bytes.
TEST(StreamFormat, RecordLayouts) {
  const std::string common = "\x01\x00\x00\x00\x00\x00\x00\x00" "\x01\x00" "A" "\x02\x00\x00\x00" "\x03\x00\x00\x00"s;
  TidVar var("A", 2, 3, 1);
  var.ValueCrc = -1;
  var.Text = "T";
  TidProc bare("A", 2, 3, 1);
  bare.Text = "P";
  TidProc withBody("A", 2, 3, 1);
  withBody.Text = "P";
  withBody.Impl = std::make_unique<TidName>("implementation", 4, 5, 6);
  TidField field("A", 2, 3, 1);
  field.FieldCrc = 9;
  field.Text = "F";
  TidClass cls("A", 2, 3, 1);
  cls.Kind = "class";
  struct Case { const char* name; std::string bytes; std::string expected; } cases[] = {
      {"var", Saved(var), common + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "\x01\x00" "T"s},
      {"proc", Saved(bare), common + "\x01\x00" "P" "\x00"s},
      {"proc+impl", Saved(withBody),
       common + "\x01\x00" "P" "\xFF" "\x06\x00\x00\x00\x00\x00\x00\x00" "\x0E\x00" "implementation"
                "\x04\x00\x00\x00" "\x05\x00\x00\x00"s},
      {"field", Saved(field), common + "\x09\x00\x00\x00" "\x01\x00" "F"s},
      {"class", Saved(cls), common + "\x05\x00" "class" "\x00\x00"s + std::string(12, '\0')},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.name;
}

// The constant 0x0123456789ABCDEF checks that all eight checksum bytes survive the trip. Saving
// the loaded model must reproduce the original bytes exactly, and the stream must be consumed to
// its end.
TEST(StreamFormat, ModelRoundTrip) {
  TPasSrc src;
  src.Name = "Shapes";
  src.Crc = -123456;
  src.AddType("TColor", "(Red, Green)", 0x0123456789ABCDEF, 3, 3);
  TidClass* cls = src.AddClass("class", "TShape", "TObject", 6);
  cls->EndLine = 12;
  src.AddFields(cls, {"FWidth", "FHeight"}, "private", "Integer", 20, 7, 7);
  src.AddMethod(cls, "public", "Draw", "procedure Draw;", 30, 9, 9);
  src.AddProperty(cls, "public", "Width", "Width: Integer read FWidth", 40, 10, 10);
  src.AddImplementation("TShape.Draw", true, "procedure TShape.Draw;", 30, 300, 50, 50, 55);
  src.AddRoutine("Twice", "function Twice(X: Integer): Integer;", 50, 18, 18);
  src.AddVars({"Count", "Total"}, "Integer", 60, 7, 21, 21);
  src.AddConst("Max", "", 70, 700, 24, 24);
  src.Initialization = TidName("", 71, 73, 900);
  src.Sort();

  std::stringstream stream;
  src.SaveToStream(stream);
  TPasSrc loaded;
  loaded.LoadFromStream(stream);
  EXPECT_EQ(stream.peek(), EOF);
  std::ostringstream again;
  loaded.SaveToStream(again);
  EXPECT_EQ(again.str(), stream.str());

  EXPECT_EQ(loaded.Name, "Shapes");
  EXPECT_EQ(loaded.Crc, -123456);
  EXPECT_EQ(loaded.Types[0]->Crc, 0x0123456789ABCDEF);
  ASSERT_EQ(loaded.Classes.size(), 1u);
  const TidClass& c = *loaded.Classes[0];
  EXPECT_EQ(c.Kind, "class");
  EXPECT_EQ(c.Ancestors, "TObject");
  EXPECT_EQ(c.EndLine, 12);
  ASSERT_EQ(c.Fields.size(), 2u);
  // FHeight comes first because Sort ran before saving, and the load keeps the saved order.
  EXPECT_EQ(c.Fields[0]->Name, "FHeight");
  ASSERT_NE(c.Methods[0]->Impl, nullptr);
  EXPECT_EQ(c.Methods[0]->Impl->Crc, 300);
  EXPECT_EQ(loaded.Routines[0]->Impl, nullptr);
  EXPECT_EQ(loaded.Vars[1]->ValueCrc, 7);
  EXPECT_EQ(loaded.Initialization.StartLine, 71);
  EXPECT_EQ(loaded.Finalization.StartLine, -1);
  // What the stream does not carry stays empty.
  EXPECT_FALSE(loaded.Sorted);
}

// Each cut, from empty to one byte short, must raise EReadError instead of yielding a partial
// model.
TEST(StreamFormat, TruncatedStreamRaises) {
  TPasSrc src;
  src.AddType("TColor", "(Red, Green)", 10, 3, 3);
  std::ostringstream out;
  src.SaveToStream(out);
  const std::string bytes = out.str();
  for (size_t cut : {size_t{0}, size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
    std::istringstream in(bytes.substr(0, cut));
    TPasSrc loaded;
    EXPECT_THROW(loaded.LoadFromStream(in), EReadError) << cut;
  }
  std::istringstream negative("\x00\x00\x00\x00\x00\x00\x00\x00" "\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"
                              "\xFF\xFF\xFF\xFF"s);
  TPasSrc loaded;
  // A header followed by four 0xFF bytes must also raise instead of loading.
  EXPECT_THROW(loaded.LoadFromStream(negative), EReadError);
}

}  // namespace
