/*
 * Turns display lists into SVG text and checks the result through expat, so that escaping and
 * nesting are judged as an XML reader sees them and not by comparing strings. The parser flattens
 * the document into a list, where the frame (svg, rect, g) comes first and the drawn items follow
 * in drawing order. The last test takes the same text through files::OutputFile, where the file is
 * opened, written and then committed, and a failure may surface as late as the commit.
 */
#include "raster/svg_writer.h"

#include <expat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/output_file.h"

namespace raster {
namespace {

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
};

// The document's elements in document order, as an XML parser reads them; empty when the
// document is not well-formed.
std::vector<Element> parse(const std::string& document, std::string* error) {
  struct State {
    std::vector<Element> elements;
    // Indices of the elements not yet closed, innermost last. Pointers would not do, as the vector
    // moves its elements when it grows.
    std::vector<size_t> open;
  } state;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* s = static_cast<State*>(data);
        Element e{name, {}, {}};
        // expat passes names and values in turn, ended by a null pointer.
        for (int i = 0; attributes[i]; i += 2) e.attributes[attributes[i]] = attributes[i + 1];
        // The size before the push is the index the new element is about to get.
        s->open.push_back(s->elements.size());
        s->elements.push_back(std::move(e));
      },
      [](void* data, const XML_Char*) { static_cast<State*>(data)->open.pop_back(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    auto* s = static_cast<State*>(data);
    // expat may deliver one run of text in several pieces, without a terminating zero, so each
    // piece is appended by its length.
    if (!s->open.empty()) s->elements[s->open.back()].text.append(text, length);
  });
  const bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1);
  if (!ok) *error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return ok ? state.elements : std::vector<Element>{};
}

DrawnItem line(uint8_t color, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return {DrawnItem::Kind::kLine, color, x1, y1, x2, y2, {}};
}

DrawnItem text(uint8_t color, int16_t x, int16_t y, std::string s) {
  return {DrawnItem::Kind::kText, color, x, y, 0, 0, std::move(s)};
}

TEST(SvgDocument, WellFormedWithItemsInDrawingOrder) {
  // The first text holds the characters XML reserves, a control byte and a byte beyond ASCII; the
  // last starts left of the picture with spaces that a careless reader would drop.
  const DisplayList items = {
      line(15, 10, 20, 30, 40),     text(12, 8, 16, "a<b> & \"c\" 'd'\x01\xff"),
      line(3, -32768, 5, 32767, 5), text(6, 600, 470, ""),
      text(14, -4, 0, "  x"),
  };
  std::string error;
  const std::vector<Element> e = parse(svg_document(items), &error);
  ASSERT_FALSE(e.empty()) << error;

  ASSERT_EQ(e[0].name, "svg");
  EXPECT_EQ(e[0].attributes.at("xmlns"), "http://www.w3.org/2000/svg");
  EXPECT_EQ(e[0].attributes.at("width"), "640");
  EXPECT_EQ(e[0].attributes.at("height"), "480");
  EXPECT_EQ(e[0].attributes.at("viewBox"), "0 0 640 480");
  EXPECT_EQ(e[1].name, "rect");
  EXPECT_EQ(e[1].attributes.at("fill"), "#000000");
  EXPECT_EQ(e[2].name, "g");
  EXPECT_EQ(e[2].attributes.at("shape-rendering"), "crispEdges");
  EXPECT_EQ(e[2].attributes.at("font-family"), "monospace");

  // The empty text leaves no element.
  ASSERT_EQ(e.size(), 7u);
  // Whole coordinates move to the pixel's centre: 10 becomes 10.5.
  const std::map<std::string, std::string> first_line = {
      {"x1", "10.5"}, {"y1", "20.5"}, {"x2", "30.5"}, {"y2", "40.5"}, {"stroke", "#ffffff"}};
  EXPECT_EQ(e[3].name, "line");
  EXPECT_EQ(e[3].attributes, first_line);

  EXPECT_EQ(e[4].name, "text");
  EXPECT_EQ(e[4].text, "a<b> & \"c\" 'd'  ");
  // One 8-pixel cell per character, the baseline under the capitals' bottom row.
  EXPECT_EQ(e[4].attributes.at("x"), "8 16 24 32 40 48 56 64 72 80 88 96 104 112 120 128");
  // The item's y of 16 is the top of its cell; the baseline lies 7 pixels lower.
  EXPECT_EQ(e[4].attributes.at("y"), "23");
  EXPECT_EQ(e[4].attributes.at("fill"), "#ff5555");

  EXPECT_EQ(e[5].attributes.at("x1"), "-32768.5");
  EXPECT_EQ(e[5].attributes.at("x2"), "32767.5");
  EXPECT_EQ(e[5].attributes.at("stroke"), "#00aaaa");

  EXPECT_EQ(e[6].text, "  x");
  // Leading spaces take a cell like other characters: -4 and 4 for the spaces, 12 for the x.
  EXPECT_EQ(e[6].attributes.at("x"), "-4 4 12");
  EXPECT_EQ(e[6].attributes.at("fill"), "#ffff55");
}

TEST(SvgDocument, EmptyListIsABlackPicture) {
  std::string error;
  const std::vector<Element> e = parse(svg_document({}), &error);
  // What remains without items is the frame alone: svg, the black rect and an empty g.
  ASSERT_EQ(e.size(), 3u) << error;
  EXPECT_EQ(e[1].attributes.at("fill"), "#000000");
}

TEST(WriteSvg, WritesTheDocumentOrReportsWhyNot) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("camview_svg_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const DisplayList items = {line(9, 0, 0, 639, 479), text(15, 0, 0, "Hi")};
  const std::string file = (dir / "picture.svg").string();
  files::OutputFile out;
  ASSERT_TRUE(out.open(file)) << out.error();
  EXPECT_EQ(write_svg(out, items), "");
  ASSERT_TRUE(out.commit()) << out.error();
  std::stringstream written;
  written << std::ifstream(file).rdbuf();
  EXPECT_EQ(written.str(), svg_document(items));

  files::OutputFile full;
  ASSERT_TRUE(full.open("/dev/full"));
  // The answer is passed over here: the test asks that the failure still reaches commit() and
  // error().
  write_svg(full, items);
  EXPECT_FALSE(full.commit());
  EXPECT_EQ(full.error(), "cannot write /dev/full: No space left on device");
  files::OutputFile never_opened;
  // A file that was never opened gives a message too, and no crash.
  EXPECT_NE(write_svg(never_opened, items), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace raster
