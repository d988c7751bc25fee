/*
 * Checks the list a selection returns and the iterators that walk it. An iterator is a position in
 * a list, and positions outside the list all count as its end. A wrapper with no list at all
 * behaves differently from one with an empty list: beginning a walk or reading through its end
 * raises.
 */
#include "xmlstore/XmlWrappers.h"

#include <gtest/gtest.h>

namespace {

// Replaces the document's content and selects relative to the new root element.
CXmlNodeListWrapper select(CXmlDocumentWrapper& document, const std::string& text, const std::string& expression) {
  EXPECT_TRUE(document.LoadXML(text));
  return CXmlNodeWrapper(document.GetDocumentElement()).SelectNodes(expression);
}

}  // namespace

TEST(XmlNodeListWrapper, IteratesEveryNodeOnceThenReachesTheEnd) {
  CXmlDocumentWrapper document;
  for (int count : {0, 1, 3}) {
    SCOPED_TRACE(count);
    std::string text = "<r>";
    for (int i = 0; i < count; ++i) text += "<i>" + std::to_string(i) + "</i>";
    CXmlNodeListWrapper list = select(document, text + "</r>", "i");
    ASSERT_EQ(list.GetCount(), count);
    auto it = list.Begin();
    for (int i = 0; i < count; ++i, ++it) {
      ASSERT_NE(it, list.End());
      EXPECT_EQ((*it).GetText(), std::to_string(i));
    }
    EXPECT_EQ(it, list.End());
    EXPECT_EQ(++it, list.End()) << "the end stays the end";
    // Reading through the end of a real list gives an empty node wrapper and does not raise.
    EXPECT_FALSE((*it).IsValid());
  }
}

TEST(XmlNodeListWrapper, PositionsOutsideTheListAreTheEnd) {
  CXmlDocumentWrapper document;
  CXmlNodeListWrapper list = select(document, "<r><i/><i/><i/></r>", "i");
  // The list has three nodes, so 2 is the last position inside it, while 3, 5 and -4 are outside.
  EXPECT_EQ(CXmlNodeListIterator(list.GetRef(), 5), list.End());
  EXPECT_EQ(CXmlNodeListIterator(list.GetRef(), 3), list.End());
  EXPECT_EQ(CXmlNodeListIterator(list.GetRef(), -4), list.End());
  EXPECT_EQ(CXmlNodeListIterator(list.GetRef(), 2).GetPosition(), 2);

  CXmlDocumentWrapper other;
  CXmlNodeListWrapper otherList = select(other, "<r><i/><i/></r>", "i");
  // Both iterators stand at position 0, so they are equal although their lists belong to different
  // documents.
  EXPECT_EQ(list.Begin(), otherList.Begin()) << "positions only";
}

TEST(XmlNodeListWrapper, WrapperWithoutListHasNoCountAndRaisesOnBegin) {
  CXmlNodeListWrapper none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.End().GetPosition(), -1);
  try {
    none.Begin();
    FAIL() << "Begin on a wrapper without a list";
  } catch (const xmlstore::CXmlError& error) {
    EXPECT_EQ(error.Code(), xmlstore::kErrorPointer);
  }
  CXmlNodeListIterator end = none.End();
  EXPECT_THROW(*end, xmlstore::CXmlError);
}

TEST(XmlNodeListWrapper, ListKeepsItsDocumentAlive) {
  CXmlNodeListWrapper list;
  {
    CXmlDocumentWrapper document;
    // The document wrapper ends with this block, so from then on the list alone must keep the
    // nodes usable.
    list = select(document, "<r><i>kept</i></r>", "i");
  }
  EXPECT_EQ((*list.Begin()).GetText(), "kept");
}
