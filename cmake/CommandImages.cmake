# The tool-bar and menu images of the commands, compiled into the program from the stock
# icon theme: start-up neither draws them nor searches a theme. Each entry is the
# freedesktop name the command asks for, or name=picture where the theme has the picture
# under another name. Writes the resource list to the file named by the variable qrcFile.
set(QV_ICON_THEME_DIR /usr/share/icons/Adwaita CACHE PATH "Icon theme the command images are taken from")
set(QV_COMMAND_IMAGES
  document-new document-open document-save document-print document-properties
  edit-undo edit-redo edit-cut edit-copy edit-paste edit-select-all
  format-text-bold format-text-italic format-text-underline
  format-justify-left format-justify-center format-justify-right
  insert-image help-contents help-about application-exit preferences-desktop-font
  document-open-remote=document-open document-close=window-close)

function(qv_command_images_qrc qrcFile)
  set(entries "")
  foreach(entry ${QV_COMMAND_IMAGES})
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts -1 picture)
    foreach(side 24 48)
      set(file "${QV_ICON_THEME_DIR}/${side}x${side}/legacy/${picture}.png")
      if(NOT EXISTS "${file}")
        message(FATAL_ERROR "The command image ${file} is missing (package adwaita-icon-theme)")
      endif()
      string(APPEND entries "    <file alias=\"${side}/${name}.png\">${file}</file>\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT "${qrcFile}"
    CONTENT "<RCC>\n  <qresource prefix=\"/commands\">\n${entries}  </qresource>\n</RCC>\n" @ONLY)
endfunction()
