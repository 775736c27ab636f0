# The README and docs/ as a reader follows them: links, anchors, every page reachable.
add_test(NAME docs.links COMMAND ${PYTHON3} -m tests.docs.links_test ${PROJECT_SOURCE_DIR})
