// The record layer on a test record that uses every kind of field.
#include "content/record_xml.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "content/vec3_record.h"

namespace brivo::record {
namespace {

// A record used inside another one, directly, as an optional and as a list item. Its defaults are
// not zero or empty, so a test can tell a value kept from the constructor from one that was merely
// cleared.
struct Inner {
  static constexpr const char* kXmlName = "Inner";
  int32_t Id = 7;
  std::string Label = "inner";
  static constexpr auto Fields() {
    return std::tuple{Field("Id", &Inner::Id), Field("Label", &Inner::Label)};
  }
};

// Defaults are again distinct from zero and empty, because the reading tests depend on seeing
// whether a missing element left them alone. Note and Extra start unset, which is how an absent
// optional is told from a present but empty one.
struct Sample {
  static constexpr const char* kXmlName = "Sample";
  int32_t Count = 3;
  bool Flag = true;
  float Ratio = 0.25f;
  double Time = 1.5;
  std::string Name = "name";
  std::optional<std::string> Note;
  Inner Child;
  std::optional<Inner> Extra;
  std::vector<int32_t> Ints = {1, 2};
  std::vector<bool> Bools = {true, false};
  std::vector<float> Floats = {0.1f};
  std::vector<double> Doubles = {0.1};
  std::vector<std::string> Strings = {"a", "b"};
  std::vector<Inner> Items = std::vector<Inner>(2);
  std::vector<Vec3Record> Points = {Vec3Record(1, 2, 3)};
  std::vector<int32_t> Grown = {9};

  // The order here is the order in which elements are written, and WritesTheLayout pins it;
  // reading goes by name and accepts any order. Grown is declared through GrowableList, so reading
  // adds to its default items where a plain list replaces them.
  static constexpr auto Fields() {
    return std::tuple{Field("Count", &Sample::Count),     Field("Flag", &Sample::Flag),
                      Field("Ratio", &Sample::Ratio),     Field("Time", &Sample::Time),
                      Field("Name", &Sample::Name),       Field("Note", &Sample::Note),
                      Field("Child", &Sample::Child),     Field("Extra", &Sample::Extra),
                      Field("Ints", &Sample::Ints),       Field("Bools", &Sample::Bools),
                      Field("Floats", &Sample::Floats),   Field("Doubles", &Sample::Doubles),
                      Field("Strings", &Sample::Strings), Field("Items", &Sample::Items),
                      Field("Points", &Sample::Points),   GrowableList("Grown", &Sample::Grown)};
  }
};

// Starts with the UTF-8 byte order mark and must match the writer byte for byte, since Doc() also
// builds the expected text of WritesTheLayout. Reading does not require any of it.
const std::string kHead =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Sample xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";

// A document with the given children of the root.
std::string Doc(const std::string& body) { return kHead + body + "</Sample>"; }

// The changes to the default sample cover the cases with their own layout: an empty string and an
// empty list both become a self-closing element, an empty string inside a list still keeps its
// place as an item, and an unset optional writes nothing at all.
TEST(RecordXml, WritesTheLayout) {
  Sample s;
  s.Name = "";
  s.Strings = {"", "x"};
  s.Items.resize(1);
  s.Floats.clear();
  s.Extra = Inner{};
  s.Extra->Id = -4;
  const std::string expected = Doc(
      "  <Count>3</Count>\n"
      "  <Flag>true</Flag>\n"
      "  <Ratio>0.25</Ratio>\n"
      "  <Time>1.5</Time>\n"
      "  <Name />\n"
      "  <Child>\n"
      "    <Id>7</Id>\n"
      "    <Label>inner</Label>\n"
      "  </Child>\n"
      "  <Extra>\n"
      "    <Id>-4</Id>\n"
      "    <Label>inner</Label>\n"
      "  </Extra>\n"
      "  <Ints>\n"
      "    <int>1</int>\n"
      "    <int>2</int>\n"
      "  </Ints>\n"
      "  <Bools>\n"
      "    <boolean>true</boolean>\n"
      "    <boolean>false</boolean>\n"
      "  </Bools>\n"
      "  <Floats />\n"
      "  <Doubles>\n"
      "    <double>0.1</double>\n"
      "  </Doubles>\n"
      "  <Strings>\n"
      "    <string />\n"
      "    <string>x</string>\n"
      "  </Strings>\n"
      "  <Items>\n"
      "    <Inner>\n"
      "      <Id>7</Id>\n"
      "      <Label>inner</Label>\n"
      "    </Inner>\n"
      "  </Items>\n"
      "  <Points>\n"
      "    <Vector3>\n"
      "      <x>1</x>\n"
      "      <y>2</y>\n"
      "      <z>3</z>\n"
      "    </Vector3>\n"
      "  </Points>\n"
      "  <Grown>\n"
      "    <int>9</int>\n"
      "  </Grown>\n");
  EXPECT_EQ(ToXml(s), expected) << "Note is empty and left out; Extra is present";
}

// Each text goes through three paths, a plain string, an optional and list items. Texts made only
// of spaces are the delicate ones, since an XML parser may drop whitespace-only text, and "]]>"
// and "&amp; literal" would change if escaping were missed or done twice.
TEST(RecordXml, StringsRoundTripExactly) {
  const std::string texts[] = {
      "  two spaces around  ", " ", "   ", "a<b>&c</b>\"'", "]]>", "&amp; literal",
      "line\nbreak", "\ttab", "Ajuda o brivo a achar cenas! PARABÉNS ção", "# S  E #",
  };
  for (const std::string& t : texts) {
    Sample s;
    s.Name = t;
    s.Strings = {t, t};
    s.Note = t;
    const std::string xml = ToXml(s);
    std::optional<Sample> back = FromXml<Sample>(xml);
    ASSERT_TRUE(back) << xml;
    EXPECT_EQ(back->Name, t);
    EXPECT_EQ(back->Note, t);
    EXPECT_EQ(back->Strings, (std::vector<std::string>{t, t}));
  }
  // Pins the plain form as well: an ordinary string is written between bare tags, without
  // attributes or other wrapping that a round trip alone would not reveal.
  EXPECT_NE(ToXml(Sample{}).find("<Name>name</Name>"), std::string::npos);
  Sample markup;
  markup.Name = "<a&b>";
  EXPECT_NE(ToXml(markup).find("<Name>&lt;a&amp;b&gt;</Name>"), std::string::npos);
}

TEST(RecordXml, AllFieldsRoundTrip) {
  Sample s;
  s.Count = -12;
  s.Flag = false;
  // The numbers sit at the edges of their types: 1.0000000000000002 is the next double after 1,
  // 3.4028235e38f the largest float and 5e-324 the smallest positive double. Writing too few
  // digits would lose them on the way back.
  s.Ratio = 1e-7f;
  s.Time = 1.0000000000000002;
  s.Child.Label = "changed";
  // An empty list must come back empty and not as the constructor's 1 and 2, so the writer has to
  // emit the element even with no items in it.
  s.Ints = {};
  s.Bools = {false, false, true};
  s.Floats = {3.4028235e38f, -0.0f};
  s.Doubles = {1e300, 5e-324};
  s.Items = {Inner{}, Inner{}, Inner{}};
  s.Items[2].Id = 99;
  s.Points = {Vec3Record(-719.5f, 128.5f, 0.1f), Vec3Record()};
  std::optional<Sample> back = FromXml<Sample>(ToXml(s));
  ASSERT_TRUE(back);
  // The new Sample already holds 9 and the text holds another 9, so both are present after
  // reading.
  EXPECT_EQ(back->Grown, (std::vector<int32_t>{9, 9})) << "a growable list appends to its constructor's";
  // Without putting Grown back, the two texts below would differ by that extra item. The text
  // comparison also covers fields that have no check of their own here, such as Flag, Floats and
  // Child.
  back->Grown = s.Grown;
  EXPECT_EQ(ToXml(*back), ToXml(s)) << "written again the same";
  EXPECT_EQ(back->Count, -12);
  EXPECT_EQ(back->Ratio, 1e-7f);
  EXPECT_EQ(back->Time, 1.0000000000000002);
  EXPECT_EQ(back->Bools, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(back->Doubles, (std::vector<double>{1e300, 5e-324}));
  EXPECT_EQ(back->Items.size(), 3u);
  EXPECT_EQ(back->Items[2].Id, 99);
  EXPECT_EQ(back->Points, s.Points);
}

// The text is a std::string and not a C string because one case contains a NUL character.
struct ReadCase {
  const char* what;
  std::string text;
  std::function<void(const Sample&)> check;  // null: the read must fail
};

// Where the reader finds the fields, and what it skips, keeps or appends.
std::vector<ReadCase> StructureCases() {
  return {
      {"missing fields keep the constructor's values", Doc(""),
       [](const Sample& s) {
         EXPECT_EQ(s.Count, 3);
         EXPECT_EQ(s.Name, "name");
         EXPECT_EQ(s.Ints, (std::vector<int32_t>{1, 2}));
         EXPECT_EQ(s.Items.size(), 2u);
         EXPECT_FALSE(s.Note);
         EXPECT_EQ(s.Grown, (std::vector<int32_t>{9}));
       }},
      {"any order, unknown elements, attributes and text skipped",
       Doc("<Unknown><Count>100</Count></Unknown>stray text<Time a=\"1\">2.5</Time>"
           "<!-- note --><Count>5</Count><Flag>false</Flag>"),
       [](const Sample& s) {
         // Only direct children of the root count, so the 100 nested inside Unknown must not be
         // taken for Count.
         EXPECT_EQ(s.Count, 5);
         EXPECT_EQ(s.Time, 2.5);
         EXPECT_FALSE(s.Flag);
       }},
      {"no declaration, no namespaces, no BOM, CRLF line ends",
       "<Sample>\r\n  <Count>8</Count>\r\n  <Name>x</Name>\r\n</Sample>\r\n",
       [](const Sample& s) {
         EXPECT_EQ(s.Count, 8);
         EXPECT_EQ(s.Name, "x");
       }},
      {"an empty array element gives an empty array", Doc("<Ints /><Items></Items><Bools>\n  </Bools>"),
       [](const Sample& s) {
         // An element that is present but empty replaces the default items, while a missing
         // element keeps them. Line breaks and spaces between the Bools tags do not count as
         // content.
         EXPECT_TRUE(s.Ints.empty());
         EXPECT_TRUE(s.Items.empty());
         EXPECT_TRUE(s.Bools.empty());
       }},
      {"an array holds exactly the items found; other elements in it are skipped",
       Doc("<Ints><int>4</int><string>x</string><int> 5 </int></Ints>"
           "<Items><Inner><Label>only</Label></Inner></Items>"),
       [](const Sample& s) {
         // The string element is passed over without failing the read, whereas an int element with
         // bad text does fail it, as the "bad item" case shows.
         EXPECT_EQ(s.Ints, (std::vector<int32_t>{4, 5}));
         ASSERT_EQ(s.Items.size(), 1u);
         EXPECT_EQ(s.Items[0].Id, 7) << "an item starts from its constructor";
         EXPECT_EQ(s.Items[0].Label, "only");
       }},
      {"a growable list appends", Doc("<Grown><int>1</int><int>2</int></Grown>"),
       [](const Sample& s) { EXPECT_EQ(s.Grown, (std::vector<int32_t>{9, 1, 2})); }},
      {"a nested object starts fresh", Doc("<Child><Label>l</Label></Child><Extra />"),
       [](const Sample& s) {
         // The Child element has no Id, so the constructor's 7 stands. An empty Extra element is
         // enough to set the optional, with every field at its default.
         EXPECT_EQ(s.Child.Id, 7);
         EXPECT_EQ(s.Child.Label, "l");
         ASSERT_TRUE(s.Extra);
         EXPECT_EQ(s.Extra->Label, "inner");
       }},
  };
}

// How each kind of value is read, and the values that make the read fail.
std::vector<ReadCase> ValueCases() {
  // One bad value anywhere fails the whole read, however deep it is nested; no half-filled record
  // is returned. The out-of-range case, 99999999999, is above the int32_t limit of 2147483647, and
  // 1.5 is refused as an Id because a fraction is not an integer.
  return {
      {"bool forms", Doc("<Flag> 0 </Flag><Bools><boolean>1</boolean><boolean>false</boolean></Bools>"),
       [](const Sample& s) {
         EXPECT_FALSE(s.Flag);
         EXPECT_EQ(s.Bools, (std::vector<bool>{true, false}));
       }},
      {"whitespace around numbers", Doc("<Count>\n  12\n</Count><Ratio> 1E-05 </Ratio><Time>\t-3</Time>"),
       [](const Sample& s) {
         EXPECT_EQ(s.Count, 12);
         EXPECT_EQ(s.Ratio, 1e-5f);
         EXPECT_EQ(s.Time, -3.0);
       }},
      {"strings exactly as written, also CDATA and entities",
       Doc("<Name>  a  </Name><Note></Note><Strings><string> </string><string><![CDATA[<b>]]></string>"
           "<string>&#65;&lt;</string></Strings>"),
       [](const Sample& s) {
         EXPECT_EQ(s.Name, "  a  ");
         // The optional is set and holds an empty string; an unset one would not compare equal.
         EXPECT_EQ(s.Note, "");
         EXPECT_EQ(s.Strings, (std::vector<std::string>{" ", "<b>", "A<"}));
       }},
      {"bad int", Doc("<Count>three</Count>"), nullptr},
      {"empty int", Doc("<Count />"), nullptr},
      {"int out of range", Doc("<Count>99999999999</Count>"), nullptr},
      {"bad bool", Doc("<Flag>yes</Flag>"), nullptr},
      {"bad item", Doc("<Ints><int>1</int><int>x</int></Ints>"), nullptr},
      {"bad nested value", Doc("<Items><Inner><Id>1.5</Id></Inner></Items>"), nullptr},
      {"bad vector component", Doc("<Points><Vector3><x>1</x><y>y</y></Vector3></Points>"), nullptr},
  };
}

// Documents that are not one well-formed record.
std::vector<ReadCase> DocumentCases() {
  // The NUL case passes its length, 18, explicitly: 8 characters of opening tag, the NUL and 9 of
  // closing tag. Built from the pointer alone, the string would end at the NUL and only repeat the
  // unclosed root case.
  return {
      {"wrong root", "<Other><Count>1</Count></Other>", nullptr},
      {"root qualified by a prefix", "<a:Sample xmlns:a=\"u\" />", nullptr},
      {"not XML at all", "this is not xml", nullptr},
      {"empty text", "", nullptr},
      {"only a BOM", "\xEF\xBB\xBF", nullptr},
      {"unclosed root", kHead + "<Count>1</Count>", nullptr},
      {"mismatched tags", "<Sample><Count>1</Flag></Sample>", nullptr},
      {"two roots", "<Sample /><Sample />", nullptr},
      {"text after the root", "<Sample />garbage", nullptr},
      {"NUL inside", std::string("<Sample>\0</Sample>", 18), nullptr},
  };
}

TEST(RecordXml, ReadingRules) {
  for (const auto& cases : {StructureCases(), ValueCases(), DocumentCases()}) {
    for (const ReadCase& c : cases) {
      SCOPED_TRACE(c.what);
      std::optional<Sample> s = FromXml<Sample>(c.text);
      // A null check marks a case that must fail, so a new table entry without a lambda asserts
      // failure, not success.
      if (c.check) {
        ASSERT_TRUE(s);
        c.check(*s);
      } else {
        EXPECT_FALSE(s);
      }
    }
  }
}

// Reading must not spend call stack per nesting level, or 200000 open elements could overflow it.
// The first document never closes its elements and has to fail; the second is balanced below an
// unknown element, so it has to be skipped and the Count after it still found.
TEST(RecordXml, HostileInputFailsWithoutCrashing) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<Child>";
  EXPECT_FALSE(FromXml<Sample>("<Sample>" + deep + "</Sample>"));
  std::string closed = "<Sample><Unknown>";
  for (int i = 0; i < 200000; ++i) closed += "<a>";
  for (int i = 0; i < 200000; ++i) closed += "</a>";
  closed += "</Unknown><Count>2</Count></Sample>";
  std::optional<Sample> s = FromXml<Sample>(closed);
  ASSERT_TRUE(s) << "deep unknown elements are skipped";
  EXPECT_EQ(s->Count, 2);
  // A number of 100000 digits with a huge exponent lies far outside the range of double and must
  // fail like any other bad value.
  EXPECT_FALSE(FromXml<Sample>(Doc("<Time>" + std::string(100000, '9') + "e99999999999</Time>")));
  std::string garbage;
  // 7919 is odd, so every run of 256 steps yields each byte value once. The 4096 bytes therefore
  // hold all of them 16 times, in the same scattered order on every run.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 256);
  EXPECT_FALSE(FromXml<Sample>(garbage));
}

}  // namespace
}  // namespace brivo::record
