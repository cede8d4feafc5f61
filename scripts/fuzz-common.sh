# Shared by sanitize.sh and fuzz-long.sh (sourced, not run): the fuzz
# targets of fuzz/, their seed corpora and one run of one target.
#
# Every target reads inputs a user or the program's own files hand it:
#   receive         received text through the frame check and every answer decoder
#   parameter-file  a .prt file through the parameter-file reader
#   log-reader      a real-time log through "Open log"'s reader
#   settings        BMS.ini and ports.ini through the settings readers
#   password        the password store's file, and saving then reading a password
#   cli-options     velmora-cli's command line
#   mqtt-options    the mqtt options, broker and name
# The TCP transport's fuzzer joins FUZZ_TARGETS as "tcp" (velmora-fuzz-tcp)
# once the transport exists.
FUZZ_TARGETS=(receive parameter-file log-reader settings password cli-options mqtt-options)

# fuzz_max_len TARGET: the longest input worth trying.
fuzz_max_len() {
  case $1 in
    receive) echo 4100 ;;
    log-reader) echo 16384 ;; # a 256-cell row is about 2 KB, its header more
    *) echo 4096 ;;
  esac
}

# fuzz_seeds BUILD: the seeds of every target under BUILD/fuzz/seeds/TARGET,
# written by the seed programs from what the program writes.
fuzz_seeds() {
  local build=$1
  local seeds=$build/fuzz/seeds
  rm -rf "$seeds"
  mkdir -p "$seeds/parameter-file"
  "$build/fuzz/velmora-fuzz-seeds" "$seeds/receive" >/dev/null
  # The parameter-file reader: a header and lines as the program writes them,
  # a value beyond its field, a malformed line.
  printf '\xef\xbb\xbfNo.,Value,Unit,Minimum,Maximum,Name\r\n001,1.000,,1.000,2.000,RS485 address\r\n011,16.000,,1.000,256.000,Battery node number\r\n013,0.250,mOhm,0.000,0.000,Sampling resistance\r\n051,-5.000,C,0.000,0.000,x\r\n185,1.000,,0.000,0.000,Enable DFET\r\n' >"$seeds/parameter-file/written.prt"
  printf 'h\n030,70000\n' >"$seeds/parameter-file/too-big.prt"
  printf 'h\r011,abc\r\n255,1\n-1,2\n' >"$seeds/parameter-file/malformed.prt"
  "$build/fuzz/velmora-fuzz-file-seeds" "$seeds/files" >/dev/null
  mv "$seeds/files/log" "$seeds/log-reader"
  mv "$seeds/files/settings" "$seeds/settings"
  mv "$seeds/files/password" "$seeds/password"
  mv "$seeds/files/cli" "$seeds/cli-options"
  mv "$seeds/files/mqtt" "$seeds/mqtt-options"
  rmdir "$seeds/files"
}

# fuzz_run BUILD TARGET SECONDS [libFuzzer options...]: fuzzes TARGET for
# SECONDS on its seeds, new inputs kept in BUILD/fuzz/corpus/TARGET, findings
# written as BUILD/fuzz/findings/TARGET-*, the output in
# BUILD/fuzz/logs/TARGET.log (and on standard error). Fails on a finding.
fuzz_run() {
  local build=$1 target=$2 seconds=$3
  shift 3
  mkdir -p "$build/fuzz/corpus/$target" "$build/fuzz/findings" "$build/fuzz/logs"
  "$build/fuzz/velmora-fuzz-$target" \
    -max_total_time="$seconds" -max_len="$(fuzz_max_len "$target")" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz/findings/$target-" "$@" \
    "$build/fuzz/corpus/$target" "$build/fuzz/seeds/$target" 2>&1 | tee "$build/fuzz/logs/$target.log" >&2
  return "${PIPESTATUS[0]}"
}
