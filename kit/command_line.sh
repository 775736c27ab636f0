# Sourced by the kit's and the developers' scripts: their help text and their
# options, read one way everywhere.

# print_usage STATUS: the help text on stdin, on stdout when STATUS is 0 (asked
# for with --help), else on stderr; then exits with STATUS. Each script keeps
# its help text as a here-document in its own usage [STATUS], which exits 2
# unless asked for with --help:
#   usage() { print_usage "${1:-2}" <<'EOF'
#   ...
#   EOF
#   }
print_usage() {
  if [ "$1" -eq 0 ]; then cat; else cat >&2; fi
  exit "$1"
}

# take_option "VALUED..." ARG...: reads the first ARG as an option. VALUED
# names the options that take a value, which comes as "--option VALUE" or as
# "--option=VALUE". Sets option (the option's name, or the ARG itself when it
# names none of VALUED), value (its value, or empty) and taken (how many ARGs
# it took: shift by it). Returns 1 for an option of VALUED that is last and so
# has no value (option names it; the caller says so its own way).
take_option() {
  local valued="$1" name
  shift
  option=$1 value="" taken=1
  for name in $valued; do
    case "$1" in
      "$name") [ "$#" -ge 2 ] || return 1; value=$2 taken=2; return 0 ;;
      "$name"=*) option=$name value=${1#*=}; return 0 ;;
    esac
  done
}
