# Tool-bar and menu images of commands, compiled into the program from the stock icon theme:
# start-up neither draws them nor searches a theme. Each entry is the freedesktop name the
# code asks for, or name=picture where the theme has the picture under another name; a
# picture is looked up among the theme's legacy pictures, or, named with its folder
# (actions/view-pin-symbolic.symbolic), in that folder of each size.
set(QV_ICON_THEME_DIR /usr/share/icons/Adwaita CACHE PATH "Icon theme the command images are taken from")

# Writes a resource list of the entries' pictures, each at the sizes the theme has, under
# <prefix>/<size>/<name>.png. A picture the theme lacks at every size stops the build.
function(qv_theme_images_qrc qrcFile prefix)
  set(entries "")
  foreach(entry ${ARGN})
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts -1 picture)
    set(found FALSE)
    foreach(side 24 48)
      if(picture MATCHES "/")
        set(file "${QV_ICON_THEME_DIR}/${side}x${side}/${picture}.png")
      else()
        set(file "${QV_ICON_THEME_DIR}/${side}x${side}/legacy/${picture}.png")
      endif()
      if(EXISTS "${file}")
        string(APPEND entries "    <file alias=\"${side}/${name}.png\">${file}</file>\n")
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "The image ${picture} is missing in ${QV_ICON_THEME_DIR} (package adwaita-icon-theme)")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT "${qrcFile}"
    CONTENT "<RCC>\n  <qresource prefix=\"${prefix}\">\n${entries}  </qresource>\n</RCC>\n" @ONLY)
endfunction()

# The main window's commands.
set(QV_COMMAND_IMAGES
  document-new document-open document-save document-print document-properties
  edit-undo edit-redo edit-cut edit-copy edit-paste edit-select-all
  format-text-bold format-text-italic format-text-underline
  format-justify-left format-justify-center format-justify-right
  insert-image help-contents help-about application-exit preferences-desktop-font
  document-open-remote=document-open document-close=window-close
  pane-close=window-close pane-auto-hide=actions/view-pin-symbolic.symbolic)
# The article pane's commands (the theme has no edit-rename: its insert-text stands in).
set(QV_ARTICLE_PANE_IMAGES
  document-new document-open document-save folder-new edit-delete list-remove edit-clear edit-find
  document-properties edit-rename=insert-text)
