/*
 * Checks that the host command records and result records decode from JSON text through
 * json::decode and encode back through toJson. Each table row pairs input text with an expected
 * optional, where nullopt means decode must reject the text. The rows pin the wire rules. Integer
 * members take a whole number written with a fraction but refuse real fractions, strings and
 * values past 64 bits. Unknown members are ignored. Optional members may be missing or null, while
 * required members must be present and non-null. Encoding writes members in record order and
 * leaves out absent optionals.
 */
#include <gtest/gtest.h>

#include "host/HostCommandRecords.h"
#include "host/HostResultRecords.h"

namespace orvane {
namespace {

// One table row. When expected is nullopt, the row asserts that decoding fails, not that the
// record is empty.
template <class T>
struct DecodeCase {
    // Used only to label a failing row in the test output.
    const char* name;
    const char* text;
    std::optional<T> expected;
};

// Compares the whole optional, so a row fails both when decode rejects text it should accept and
// when it yields a different value. EXPECT_EQ does not stop the loop, so every bad row is
// reported. T needs operator==.
template <class T>
void expectDecodes(const std::vector<DecodeCase<T>>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(json::decode<T>(c.text), c.expected) << c.name << ": " << c.text;
    }
}

// No id and index 3, which is what the nested {"index":3} in later rows must decode to.
const SlideConfig kSlide3{std::nullopt, 3};
const PowerPointShapeConfig kShape{"Title 1"};

// Both members are optional, and null counts the same as missing. 2.0 becomes index 2, but 2.5 is
// refused. 9223372036854775807 is the largest signed 64-bit value, and one more is rejected rather
// than wrapped.
TEST(HostCommandRecords, SlideConfig) {
    expectDecodes<SlideConfig>({
        {"empty object", "{}", SlideConfig{}},
        {"both members", R"({"id":256,"index":2})", SlideConfig{256, 2}},
        {"null index", R"({"index":null})", SlideConfig{}},
        {"whole number written with a fraction", R"({"index":2.0})", SlideConfig{std::nullopt, 2}},
        {"fractional index", R"({"index":2.5})", std::nullopt},
        {"index as a string", R"({"index":"2"})", std::nullopt},
        {"index beyond 64 bits", R"({"index":9223372036854775808})", std::nullopt},
        {"largest index", R"({"index":9223372036854775807})",
         SlideConfig{std::nullopt, 9223372036854775807}},
        {"unknown member", R"({"index":1,"name":"x"})", SlideConfig{std::nullopt, 1}},
        {"not an object", "[1]", std::nullopt},
        {"not JSON", "{index:1}", std::nullopt},
    });
}

// Unlike the slide index, a shape id is required and must be a string, so null and the number 5
// are both rejected.
TEST(HostCommandRecords, ShapeReferences) {
    expectDecodes<PowerPointShapeConfig>({
        {"name", R"({"id":"Title 1"})", kShape},
        {"missing id", "{}", std::nullopt},
        {"null id", R"({"id":null})", std::nullopt},
        {"number id", R"({"id":5})", std::nullopt},
    });
    // A failure inside a nested record, such as a string index in slide, rejects the whole outer
    // record. An extra top-level member is still ignored.
    expectDecodes<GetShapeConfig>({
        {"nested records with an unknown member",
         R"({"slide":{"index":3},"shape":{"id":"Title 1"},"extra":true})",
         GetShapeConfig{kSlide3, kShape}},
        {"missing shape", R"({"slide":{"index":3}})", std::nullopt},
        {"slide not an object", R"({"slide":3,"shape":{"id":"Title 1"}})", std::nullopt},
        {"bad nested member", R"({"slide":{"index":"3"},"shape":{"id":"Title 1"}})", std::nullopt},
    });
    expectDecodes<SetShapeNameConfig>({
        {"all members", R"({"slide":{"index":3},"shape":{"id":"Title 1"},"shapeName":"Logo"})",
         SetShapeNameConfig{kSlide3, kShape, "Logo"}},
        {"missing shapeName", R"({"slide":{"index":3},"shape":{"id":"Title 1"}})", std::nullopt},
    });
    // An empty string is a valid text, but null is not, so callers cannot clear text by sending
    // null.
    expectDecodes<SetShapeTextConfig>({
        {"empty text", R"({"slide":{"index":3},"shape":{"id":"Title 1"},"text":""})",
         SetShapeTextConfig{kSlide3, kShape, ""}},
        {"null text", R"({"slide":{"index":3},"shape":{"id":"Title 1"},"text":null})",
         std::nullopt},
    });
}

TEST(HostCommandRecords, CreationRecords) {
    // The frame members are integers, so 10.5 and "10" are rejected. type and autoShapeType are
    // optional strings, and an empty slide object is accepted.
    expectDecodes<AddShapeConfig>({
        {"required members only",
         R"({"slide":{"index":3},"left":10,"top":20,"width":30,"height":40})",
         AddShapeConfig{kSlide3, std::nullopt, std::nullopt, 10, 20, 30, 40}},
        {"with the optional types",
         R"({"slide":{},"type":"shape type auto shape","autoShapeType":"autoshape oval","left":0,"top":0,"width":1,"height":1})",
         AddShapeConfig{SlideConfig{}, "shape type auto shape", "autoshape oval", 0, 0, 1, 1}},
        {"fractional left", R"({"slide":{"index":3},"left":10.5,"top":20,"width":30,"height":40})",
         std::nullopt},
        {"left as a string", R"({"slide":{"index":3},"left":"10","top":20,"width":30,"height":40})",
         std::nullopt},
        {"type of the wrong kind",
         R"({"slide":{"index":3},"type":1,"left":10,"top":20,"width":30,"height":40})",
         std::nullopt},
        {"missing height", R"({"slide":{"index":3},"left":10,"top":20,"width":30})", std::nullopt},
    });
    // Here the frame members are floating point, so 10.5 decodes as given. A boolean is still
    // refused rather than converted to 1.
    expectDecodes<AddTextBoxConfig>({
        {"fractional frame",
         R"({"slide":{"index":3},"orientation":"horizontal","left":10.5,"top":2,"width":3,"height":4})",
         AddTextBoxConfig{kSlide3, "horizontal", 10.5, 2, 3, 4}},
        {"missing orientation", R"({"slide":{"index":3},"left":10.5,"top":2,"width":3,"height":4})",
         std::nullopt},
        {"boolean left",
         R"({"slide":{"index":3},"orientation":"horizontal","left":true,"top":2,"width":3,"height":4})",
         std::nullopt},
    });
    // index is optional and may be null or missing, but layout is required.
    expectDecodes<AddSlideConfig>({
        {"index and layout", R"({"index":2,"layout":"slide layout title only"})",
         AddSlideConfig{2, "slide layout title only"}},
        {"null index", R"({"index":null,"layout":"slide layout blank"})",
         AddSlideConfig{std::nullopt, "slide layout blank"}},
        {"missing index", R"({"layout":"slide layout blank"})",
         AddSlideConfig{std::nullopt, "slide layout blank"}},
        {"missing layout", R"({"index":2})", std::nullopt},
    });
}

TEST(HostCommandRecords, PictureRecordsNeedTheirUnusedMembers) {
    // The slide and every frame member must be present. Dropping left or slide rejects the record
    // even when everything else is valid.
    expectDecodes<AddPictureConfig>({
        {"empty slide and the frame",
         R"({"slide":{},"path":"/p.png","left":1,"top":2,"width":3,"height":4})",
         AddPictureConfig{SlideConfig{}, "/p.png", 1, 2, 3, 4}},
        {"missing left", R"({"slide":{},"path":"/p.png","top":2,"width":3,"height":4})",
         std::nullopt},
        {"missing slide", R"({"path":"/p.png","left":1,"top":2,"width":3,"height":4})",
         std::nullopt},
    });
    expectDecodes<ReplacePictureConfig>({
        {"all members", R"({"slide":{"index":3},"shape":{"id":"Title 1"},"path":"/p.png"})",
         ReplacePictureConfig{kSlide3, kShape, "/p.png"}},
        {"missing shape", R"({"slide":{"index":3},"path":"/p.png"})", std::nullopt},
    });
}

TEST(HostCommandRecords, FileRecords) {
    // Every member is optional. The flags must be JSON booleans, so the string "true" is rejected.
    expectDecodes<OpenFileConfig>({
        {"empty object", "{}", OpenFileConfig{}},
        {"every member",
         R"({"filePath":"/a.pptx","readOnly":true,"untitled":false,"withWindow":null})",
         OpenFileConfig{"/a.pptx", true, false, std::nullopt}},
        {"flag as a string", R"({"readOnly":"true"})", std::nullopt},
    });
    // The format decodes only from its exact wire string. "save as PDF" maps to pdf and "save as
    // addIn" to addin. A lower-case "pdf" word, or the bare enumerator name, is rejected.
    expectDecodes<SaveCopyASConfig>({
        {"PDF", R"({"fileName":"/c.pdf","fileFormat":"save as PDF"})",
         SaveCopyASConfig{"/c.pdf", SaveAsFormat::pdf}},
        {"add-in keeps its capital I", R"({"fileName":"/c","fileFormat":"save as addIn"})",
         SaveCopyASConfig{"/c", SaveAsFormat::addin}},
        {"word in lower case", R"({"fileName":"/c.pdf","fileFormat":"save as pdf"})", std::nullopt},
        {"case name", R"({"fileName":"/c.pdf","fileFormat":"pdf"})", std::nullopt},
        {"missing format", R"({"fileName":"/c.pdf"})", std::nullopt},
    });
    expectDecodes<ApplyTemplateConfig>({
        {"path", R"({"filePath":"/t.potx"})", ApplyTemplateConfig{"/t.potx"}},
        {"missing path", "{}", std::nullopt},
    });
}

// Absent optionals are dropped, so an empty SlideConfig writes "{}". Members come out in record
// order, so slide comes before autoShapeType and left.
TEST(HostCommandRecords, WriteInFieldOrderWithPresentOptionalsOnly) {
    EXPECT_EQ(SlideConfig{}.toJson().dump(), "{}");
    EXPECT_EQ((SlideConfig{7, 2}).toJson().dump(), R"({"id":7,"index":2})");
    EXPECT_EQ(
        (AddShapeConfig{kSlide3, std::nullopt, "autoshape oval", 1, 2, 3, 4}).toJson().dump(),
        R"({"slide":{"index":3},"autoShapeType":"autoshape oval","left":1,"top":2,"width":3,"height":4})");
    // The text-box frame is floating point, so a top of 2 is written as 2.0, while the integer
    // frame of AddShapeConfig writes plain 1, 2, 3, 4.
    EXPECT_EQ(
        (AddTextBoxConfig{kSlide3, "horizontal", 10.5, 2, 3, 4}).toJson().dump(),
        R"({"slide":{"index":3},"orientation":"horizontal","left":10.5,"top":2.0,"width":3.0,"height":4.0})");
    EXPECT_EQ((AddSlideConfig{std::nullopt, "slide layout blank"}).toJson().dump(),
              R"({"layout":"slide layout blank"})");
    EXPECT_EQ((SetShapeNameConfig{kSlide3, kShape, "Logo"}).toJson().dump(),
              R"({"slide":{"index":3},"shape":{"id":"Title 1"},"shapeName":"Logo"})");
    // A present false is still written. Only absent members are omitted.
    EXPECT_EQ((OpenFileConfig{std::nullopt, true, std::nullopt, false}).toJson().dump(),
              R"({"readOnly":true,"withWindow":false})");
    // The enumerator is written back as its wire string, the same form decode requires.
    EXPECT_EQ((SaveCopyASConfig{"/c", SaveAsFormat::openXMLTemplate}).toJson().dump(),
              R"({"fileName":"/c","fileFormat":"save as Open XML template"})");
    EXPECT_EQ((AddPictureConfig{SlideConfig{}, "/p.png", 1, 2, 3, 4}).toJson().dump(),
              R"({"slide":{},"path":"/p.png","left":1,"top":2,"width":3,"height":4})");
}

// All six members are required, including an empty groupItems list. Group items are themselves
// ShapeResult records, decoded recursively.
TEST(HostResultRecords, ShapeResult) {
    const ShapeResult title{"Title 1", "Title 1", "shape type placeholder", "", "Hello", {}};
    // Any invalid group item rejects the parent, as does null text. So does a stray unescaped
    // quote, because the text is no longer valid JSON.
    expectDecodes<ShapeResult>({
        {"as the script writes it",
         R"({"id":"Title 1","name":"Title 1","type":"shape type placeholder","autoShapeType":"","text":"Hello","groupItems":[]})",
         title},
        {"nested group items",
         R"({"id":"G","name":"G","type":"shape type group","autoShapeType":"","text":"","groupItems":[{"id":"Title 1","name":"Title 1","type":"shape type placeholder","autoShapeType":"","text":"Hello","groupItems":[]}]})",
         ShapeResult{"G", "G", "shape type group", "", "", {title}}},
        {"missing groupItems",
         R"({"id":"Title 1","name":"Title 1","type":"t","autoShapeType":"","text":""})",
         std::nullopt},
        {"bad group item",
         R"({"id":"G","name":"G","type":"t","autoShapeType":"","text":"","groupItems":[{"id":"x"}]})",
         std::nullopt},
        {"null text",
         R"({"id":"a","name":"a","type":"t","autoShapeType":"","text":null,"groupItems":[]})",
         std::nullopt},
        {"unescaped quote from a script", R"({"id":"a"b","name":"a","type":"t"})", std::nullopt},
    });
    EXPECT_EQ(
        title.toJson().dump(),
        R"({"id":"Title 1","name":"Title 1","type":"shape type placeholder","autoShapeType":"","text":"Hello","groupItems":[]})");

    // A top-level JSON array decodes into a vector of records.
    EXPECT_EQ(
        json::decode<std::vector<ShapeResult>>(
            R"([{"id":"a","name":"a","type":"t","autoShapeType":"","text":"","groupItems":[]}])"),
        (std::vector<ShapeResult>{{"a", "a", "t", "", "", {}}}));
}

TEST(HostResultRecords, SlideResult) {
    // name must be a JSON string even when it holds a number, hidden must be a boolean, and id
    // must be a whole number.
    expectDecodes<SlideResult>({
        {"as the script writes it", R"({"id":256,"index":1,"name":"1","hidden":false})",
         SlideResult{256, 1, "1", false}},
        {"name as a bare number", R"({"id":256,"index":1,"name":1,"hidden":false})", std::nullopt},
        {"hidden as a string", R"({"id":256,"index":1,"name":"1","hidden":"true"})", std::nullopt},
        {"hidden true", R"({"id":256,"index":1,"name":"1","hidden":true,"x":0})",
         SlideResult{256, 1, "1", true}},
        {"fractional id", R"({"id":256.5,"index":1,"name":"1","hidden":true})", std::nullopt},
    });
    // The second element lacks index, and that one bad element makes the whole list decode to
    // nullopt instead of being skipped.
    EXPECT_EQ(
        json::decode<std::vector<SlideResult>>(
            R"([{"id":1,"index":1,"name":"1","hidden":false},{"id":2,"name":"2","hidden":false}])"),
        std::nullopt);
    EXPECT_EQ((SlideResult{256, 2, "2", true}).toJson().dump(),
              R"({"id":256,"index":2,"name":"2","hidden":true})");
}

TEST(HostResultRecords, SizeNameAndTextResults) {
    // Width and height are doubles, so 960 is written as 960.0 and 540.5 decodes unchanged.
    EXPECT_EQ((ISize{960, 540}).toJson().dump(), R"({"width":960.0,"height":540.0})");
    expectDecodes<ISize>({
        {"two numbers", R"({"width":960,"height":540.5})", ISize{960, 540.5}},
        {"missing height", R"({"width":960})", std::nullopt},
    });

    // shapeName is optional. A present empty string is written, an absent one is omitted, and null
    // decodes to absent.
    EXPECT_EQ(ShapeNameResult{""}.toJson().dump(), R"({"shapeName":""})");
    EXPECT_EQ(ShapeNameResult{}.toJson().dump(), "{}");
    expectDecodes<ShapeNameResult>({
        {"null", R"({"shapeName":null})", ShapeNameResult{}},
        {"number", R"({"shapeName":1})", std::nullopt},
    });

    EXPECT_EQ(ShapeTextResult{"Hi"}.toJson().dump(), R"({"text":"Hi"})");
    // In this record text is optional, so "{}" decodes.
    expectDecodes<ShapeTextResult>({
        {"empty object", "{}", ShapeTextResult{}},
        {"text", R"({"text":""})", ShapeTextResult{""}},
    });

    EXPECT_EQ(SelectionTextResult{""}.toJson().dump(), R"({"text":""})");
    // In this record text is required, so missing or null text is rejected.
    expectDecodes<SelectionTextResult>({
        {"text", R"({"text":"Hi"})", SelectionTextResult{"Hi"}},
        {"missing text", "{}", std::nullopt},
        {"null text", R"({"text":null})", std::nullopt},
    });
}

TEST(HostCommandRecords, SelectionCommands) {
    // The index is required and must be whole, so 1.5 is rejected.
    expectDecodes<GotoSlideConfig>({
        {"index", R"({"index":4})", GotoSlideConfig{4}},
        {"missing index", "{}", std::nullopt},
        {"fractional index", R"({"index":1.5})", std::nullopt},
    });
    // The JSON escape \n inside the raw string decodes to a real newline character, matching the
    // C++ literal "a\nb".
    expectDecodes<SetSelectionTextConfig>({
        {"text with a line break", R"({"text":"a\nb"})", SetSelectionTextConfig{"a\nb"}},
        {"null text", R"({"text":null})", std::nullopt},
    });
    EXPECT_EQ(GotoSlideConfig{4}.toJson().dump(), R"({"index":4})");
    EXPECT_EQ(SetSelectionTextConfig{"x"}.toJson().dump(), R"({"text":"x"})");
}

TEST(HostResultRecords, SelectionResults) {
    EXPECT_EQ(SelectionTypeResult{"selection type none"}.toJson().dump(),
              R"({"type":"selection type none"})");
    expectDecodes<SelectionTypeResult>({
        {"type", R"({"type":"selection type text"})", SelectionTypeResult{"selection type text"}},
        {"missing type", "{}", std::nullopt},
    });
    // Zoom is a double, so 0 is written as 0.0. A number in quotes is rejected.
    EXPECT_EQ(ViewZoomResult{0}.toJson().dump(), R"({"zoom":0.0})");
    expectDecodes<ViewZoomResult>({
        {"integer zoom", R"({"zoom":100})", ViewZoomResult{100}},
        {"zoom as text", R"({"zoom":"100"})", std::nullopt},
    });

    const ShapeResult oval{"Oval 1", "Oval 1", "shape type auto", "autoshape oval", "", {}};
    // A present list is written even when empty, as childShapes:[] shows. Absent lists are
    // omitted, so the default record writes "{}".
    EXPECT_EQ((SelectionShapesResult{std::vector<ShapeResult>{oval}, std::vector<ShapeResult>{}})
                  .toJson()
                  .dump(),
              R"({"shapes":[{"id":"Oval 1","name":"Oval 1","type":"shape type auto",)"
              R"("autoShapeType":"autoshape oval","text":"","groupItems":[]}],"childShapes":[]})");
    EXPECT_EQ(SelectionShapesResult{}.toJson().dump(), "{}");
    // Null lists decode as absent, the same as missing ones, while empty lists stay present and
    // empty. A non-list value rejects the record.
    expectDecodes<SelectionShapesResult>({
        {"empty object", "{}", SelectionShapesResult{}},
        {"null lists", R"({"shapes":null,"childShapes":null})", SelectionShapesResult{}},
        {"empty lists", R"({"shapes":[],"childShapes":[]})",
         SelectionShapesResult{std::vector<ShapeResult>{}, std::vector<ShapeResult>{}}},
        {"shapes not a list", R"({"shapes":{}})", std::nullopt},
    });
}

}  // namespace
}  // namespace orvane
