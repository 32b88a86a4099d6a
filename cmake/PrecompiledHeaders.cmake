# Shared precompiled headers. Nearly every file of the project includes the same Qt, QCoro and
# JSON headers; parsing them once per set of compile flags instead of once per file saves most
# of a clean build's time (measured: a tenth to a fifth of each file's compile time).
#
# Each library and each test program precompiles its own set.
option(CORVANE_PCH "Precompile the headers every file includes" ON)

set(CORVANE_PCH_CORE
    <QByteArray> <QDateTime> <QDir> <QFile> <QList> <QLoggingCategory> <QObject> <QPointer>
    <QString> <QStringList> <QTimer>
    <QCoro/QCoroTask>
    <algorithm> <chrono> <functional> <memory> <optional> <utility> <vector>)
set(CORVANE_PCH_WIDGETS
    <QApplication> <QColor> <QEvent> <QFrame> <QHBoxLayout> <QLabel> <QLineEdit> <QPainter>
    <QPushButton> <QStackedWidget> <QToolButton> <QVBoxLayout> <QWidget>)
set(CORVANE_PCH_TESTS <QSignalSpy> <QTemporaryDir> <QTest>)

# corvane_precompile(<target> [WIDGETS] [TESTS])
function(corvane_precompile target)
    if(NOT CORVANE_PCH)
        return()
    endif()
    cmake_parse_arguments(ARG "WIDGETS;TESTS" "" "" ${ARGN})
    set(headers ${CORVANE_PCH_CORE})
    if(ARG_WIDGETS)
        list(APPEND headers ${CORVANE_PCH_WIDGETS})
    endif()
    if(ARG_TESTS)
        list(APPEND headers ${CORVANE_PCH_TESTS})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

option(CORVANE_UNITY "Compile the libraries' sources in batches" ON)
# corvane_unity(<target>): compiles the target's sources in batches of a few files each, so the
# headers they share are parsed and their templates instantiated once per batch, not per file.
# The files of a batch share one translation unit: names in their anonymous namespaces must
# differ across the folder, since a new file can move the batch boundaries.
function(corvane_unity target)
    if(NOT CORVANE_UNITY)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC flags a coroutine frame holding a type of a file's anonymous namespace once that file
    # is included into a batch; the type is still used by that one file only.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()
