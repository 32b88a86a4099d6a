# Shared precompiled headers. Nearly every file of the project includes the same Qt, QCoro and
# JSON headers; parsing them once per set of compile flags instead of once per file saves most
# of a clean build's time (measured: a tenth to a fifth of each file's compile time).
#
# Libraries precompile their own set. Tests share: the first test of each set of libraries
# precompiles, the others reuse its result (REUSE_FROM needs identical compile flags, which
# tests linking the same libraries have).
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

# corvane_precompile_test(<target> <libraries...>): precompiles for the first test that links
# these libraries and reuses that result for every later one.
function(corvane_precompile_test target)
    if(NOT CORVANE_PCH)
        return()
    endif()
    set(libraries ${ARGN})
    # Tests of the terminal model link neither QCoro nor JSON; they are few and small.
    if(STANDALONE IN_LIST libraries)
        return()
    endif()
    string(MAKE_C_IDENTIFIER "CORVANE_PCH_OWNER_${libraries}" owner_property)
    get_property(owner GLOBAL PROPERTY ${owner_property})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
        return()
    endif()
    set(widgets)
    if(corvane_ui IN_LIST libraries OR corvane_app IN_LIST libraries)
        set(widgets WIDGETS)
    endif()
    corvane_precompile(${target} ${widgets} TESTS)
    set_property(GLOBAL PROPERTY ${owner_property} ${target})
endfunction()
