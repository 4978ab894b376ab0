# Runs the game-file reader fuzzer for a bounded time from a fresh working corpus
# (new inputs go there; the seed corpus stays as built). Any crash, leak, hang or
# sanitizer report ends the fuzzer with a failure and leaves its input in WORK.
file(REMOVE_RECURSE ${WORK}/corpus)
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=2048 -max_len=16384
          -print_final_stats=1 -artifact_prefix=${WORK}/ ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The game-file reader fuzzer failed (${result}); see the input saved in ${WORK}")
endif()
