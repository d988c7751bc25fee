#pragma once
// A property document read from a settings file written by the test, with a per-user
// config.xml of its own in a fresh folder.

#include "tests/support/TestEnvironment.h"
#include "tests/xmlstore/XmlTestSupport.h"
#include "xmlstore/CPropertyDocument.h"
#include "xmlstore/CXmlError.h"

#include <gtest/gtest.h>
#include <memory>

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qvtest::freshFolder();
    xmltest::useConfigHome(m_folder / "home", "<config/>");
    m_document = std::make_unique<CPropertyDocument>();
  }

  // Loads <settings> with one element per (name, text) pair.
  void loadValues(const std::vector<std::pair<std::string, std::string>>& values) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("settings");
    for (const auto& [name, text] : values) root.append_child(name.c_str()).text().set(text.c_str());
    ASSERT_TRUE(document.save_file((m_folder / "settings.xml").c_str()));
    ASSERT_TRUE(m_document->LoadPropertyFile(m_folder / "settings.xml"));
  }

  std::filesystem::path m_folder;
  std::unique_ptr<CPropertyDocument> m_document;
};
