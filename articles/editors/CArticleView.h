#pragma once
// The view of an article window: a tab control filling the window with two pages,
// "HTML Text" (the HTML editor) and "Code" (the code editor), in that order. Both editors
// are further views of the article's document, HTML before code. The selected tab's
// editor is the window's active view, so the Edit and Format commands follow the tab.

#include "articles/widgets/ArticleEditors.h"
#include "framework/View.h"

#include <functional>
#include <string>
#include <vector>

class CCodeEditView;
class CHtmlTextView;
class QTabWidget;

class CArticleView : public framework::View {
  Q_OBJECT

 public:
  // The scheme names the code editor offers as languages.
  using SchemeNameSource = articles::SchemeNameSource;

  explicit CArticleView(SchemeNameSource schemeNames = {}, QWidget* parent = nullptr);

  // Builds the two tabs once the view has its document and window; later calls do nothing.
  void OnCreate();

  QTabWidget* TabControl() const { return m_wndTabControl; }
  CHtmlTextView* HtmlView() const { return m_htmlView; }
  CCodeEditView* CodeView() const { return m_codeView; }

 private:
  void AddView(framework::View* view, const QString& caption, const QIcon& icon);
  void OnSelectedTabChanged(int index);

  SchemeNameSource m_schemeNames;
  QTabWidget* m_wndTabControl;
  CHtmlTextView* m_htmlView = nullptr;
  CCodeEditView* m_codeView = nullptr;
  bool m_created = false;
};
