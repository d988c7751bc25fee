// Deep copies between documents: InsertCopy, GetChildNodes and ReplaceChild.

#include "xmlstore/XmlWrappers.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>

using xmlstore::CXmlError;

namespace {

std::string compact(const CXmlDocumentWrapper& document) {
  std::ostringstream out;
  document.GetDocument()->save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

class XmlNodeCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        m_source.LoadXML("<s><file name='a' hash='1'><pre-action><!--keep--><action type='run'/></pre-action></file>"
                         "<?pi x?>text</s>"));
    ASSERT_TRUE(m_target.LoadXML("<t><one/><two/></t>"));
  }
  CXmlNodeWrapper sourceChild(int index) const {
    return CXmlNodeWrapper(m_source.GetDocumentElement()).GetChild(index);
  }
  CXmlNodeWrapper targetRoot() const { return CXmlNodeWrapper(m_target.GetDocumentElement()); }

  CXmlDocumentWrapper m_source;
  CXmlDocumentWrapper m_target;
};

}  // namespace

TEST_F(XmlNodeCopyTest, InsertCopyPutsAFullCopyAtTheIndexOrAtTheEnd) {
  CXmlNodeWrapper root = targetRoot();
  CXmlNodeWrapper copy(root.InsertCopy(sourceChild(0), 1));
  EXPECT_EQ(copy.GetName(), "file");
  root.InsertCopy(sourceChild(1), -1);  // a processing instruction
  root.InsertCopy(sourceChild(2), 99);  // a text, past the end: appended
  EXPECT_EQ(compact(m_target),
            "<t><one/><file name=\"a\" hash=\"1\"><pre-action><!--keep--><action type=\"run\"/></pre-action></file>"
            "<two/><?pi x?>text</t>");
  // The copy is the target's own: changing it leaves the source alone.
  copy.SetAttribute("hash", "2");
  EXPECT_EQ(sourceChild(0).GetAttribute("hash"), "1");
  // The copy outlives the source document's content.
  m_source.LoadXML("<other/>");
  EXPECT_EQ(CXmlNodeWrapper(root.GetChild(1)).GetAttribute("name"), "a");
}

TEST_F(XmlNodeCopyTest, GetChildNodesListsEveryChildInOrder) {
  CXmlNodeListWrapper children(CXmlNodeWrapper(m_source.GetDocumentElement()).GetChildNodes());
  ASSERT_EQ(children.GetCount(), 3);
  std::vector<std::string> names;
  for (auto it = children.Begin(); it != children.End(); ++it) names.push_back((*it).GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"file", "pi", ""}));
  EXPECT_EQ(CXmlNodeListWrapper(CXmlNodeWrapper(targetRoot().GetChild(0)).GetChildNodes()).GetCount(), 0);
  EXPECT_EQ(CXmlNodeWrapper().GetChildNodes(), nullptr);
}

TEST_F(XmlNodeCopyTest, ReplaceChildKeepsThePlaceAndRefusesStrangers) {
  CXmlNodeWrapper root = targetRoot();
  CXmlNodeWrapper two(root.GetChild(1));
  // A node of another document, or a grandchild, is no child of the root.
  EXPECT_THROW(root.ReplaceChild(sourceChild(0), sourceChild(0)), CXmlError);
  EXPECT_THROW(
      CXmlNodeWrapper(sourceChild(0)).ReplaceChild(sourceChild(1), CXmlNodeWrapper(m_source.GetDocumentElement())),
      CXmlError);
  EXPECT_EQ(compact(m_target), "<t><one/><two/></t>");

  CXmlNodeWrapper one(root.GetChild(0));
  CXmlNodeWrapper placed(root.ReplaceChild(sourceChild(0), one));
  EXPECT_EQ(placed.GetName(), "file");
  EXPECT_EQ(
      compact(m_target),
      "<t><file name=\"a\" hash=\"1\"><pre-action><!--keep--><action type=\"run\"/></pre-action></file><two/></t>");
  EXPECT_FALSE(root.ReplaceChild(CXmlNodeWrapper(), two));
}

TEST_F(XmlNodeCopyTest, CopiesThatCannotGoThereRaise) {
  CXmlDocumentWrapper empty;
  CXmlNodeWrapper top(xmlstore::XmlNodeRef{empty.GetDocument(), empty.GetDocument()->root()});
  EXPECT_NO_THROW(top.InsertCopy(sourceChild(0), -1));          // the first root
  EXPECT_THROW(top.InsertCopy(sourceChild(0), -1), CXmlError);  // a second root
  EXPECT_THROW(top.InsertCopy(sourceChild(2), -1), CXmlError);  // text at the top
  CXmlNodeWrapper wholeDocument(xmlstore::XmlNodeRef{m_source.GetDocument(), m_source.GetDocument()->root()});
  EXPECT_THROW(targetRoot().InsertCopy(wholeDocument, -1), CXmlError);
  EXPECT_FALSE(CXmlNodeWrapper().InsertCopy(sourceChild(0), -1));
  // A node copied into its own subtree is copied once, without recursing into the copy.
  CXmlNodeWrapper file(sourceChild(0));
  CXmlNodeWrapper(file.GetChild(0)).InsertCopy(file, -1);
  EXPECT_EQ(CXmlNodeListWrapper(CXmlNodeWrapper(file.GetChild(0)).GetChildNodes()).GetCount(), 3);
}
