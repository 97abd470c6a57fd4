# Settings every target of the project compiles with.
add_library(kv_common INTERFACE)
target_compile_features(kv_common INTERFACE cxx_std_20)
target_compile_options(kv_common INTERFACE -Wall -Wextra -Wno-unused-parameter)

# kv_check_widget_free(<target>): stops the configuration when a source file of <target>
# includes a widget header, a form-side header of the program, or the message box. Checked
# again whenever the build system is generated.
function(kv_check_widget_free target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(pattern "#include[ \t]*[<\"](QtWidgets|QWidget|QApplication|QDialog|QComboBox|QLineEdit|QLabel|QPushButton|QTreeWidget|QMainWindow|QMessageBox|QAbstractItemView|QTreeView|app/controls/|syscom/MsgBox\\.h|syscom/input/Focus\\.h|syscom/input/KeyFilter\\.h|app/main/Startup\\.h|app/main/FrmFresh\\.h|app/lookup/LookupCombos\\.h|app/maintenance/ConnectionCheck\\.h)")
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${dir}/${source}")
    endif()
    if(EXISTS "${source}")
      file(STRINGS "${source}" hits REGEX "${pattern}")
      if(hits)
        message(FATAL_ERROR "${target} must stay widget-free, but ${source} has: ${hits}")
      endif()
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    endif()
  endforeach()
endfunction()
