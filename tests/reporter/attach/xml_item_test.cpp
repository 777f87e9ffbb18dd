// The XML element writer: nesting, empty elements, escaping and raw text content.
#include "reporter/attach/xml_item.h"

#include <gtest/gtest.h>

namespace zentralog {
namespace {

// The expected text shows every level indented two spaces deeper than its parent, each line ended
// by CR LF, a childless element closed as "<Name/>", and text content written between the tags as
// given, with no escaping.
TEST(XMLItem, NestsChildrenTwoSpacesDeeperWithCrLf) {
  TXMLItems items;
  TXMLItem& root = items.Add("Log");
  root.AddAttribute("Version", "6.0.6");
  TXMLItem& general = root.AddChild("General");
  TXMLItem& group = general.AddChild("Group");
  group.AddAttribute("ID", "1");
  group.AddChild("Line").AddAttribute("Value", "a");
  root.AddChild("CallStack");
  TXMLItem& note = root.AddChild("Note");
  note.SetTextContent("raw <b>&");

  EXPECT_EQ(root.Text(),
            "<Log Version=\"6.0.6\">\r\n"
            "  <General>\r\n"
            "    <Group ID=\"1\">\r\n"
            "      <Line Value=\"a\"/>\r\n"
            "    </Group>\r\n"
            "  </General>\r\n"
            "  <CallStack/>\r\n"
            "  <Note>raw <b>&</Note>\r\n"
            "</Log>\r\n");
  // Parent leads back to the element whose AddChild made the child; the collection counts only the
  // root added through Add, not the elements nested under it.
  EXPECT_EQ(group.Parent(), &general);
  EXPECT_EQ(items.Count(), 1U);
  EXPECT_EQ(&items.Items(0), &root);
}

// Each escaped byte is written as a decimal reference padded to three digits: 0xE9 gives "&#233;",
// tab gives "&#009;", while the space and "ok" pass through unchanged.
TEST(XMLItem, EscapesControlsQuotesMarkupAndHighBytesWithThreeDigits) {
  TXMLItem item("Line");
  item.AddAttribute("Value", std::string("a<b>&\"'\r\n\t\x7f\xe9\x01 ok", 16));
  EXPECT_EQ(item.Text(),
            "<Line Value=\"a&#060;b&#062;&#038;&#034;&#039;&#013;&#010;&#009;&#127;&#233;&#001; "
            "ok\"/>\r\n");
}

}  // namespace
}  // namespace zentralog
