#!/usr/bin/env bash
# Turns the text of `vorlix --help` (standard input) into the man page, so that both list the
# same options, settings and commands:  help_to_man.sh TEMPLATE > vorlix.6
# The template's line %%HEAD%% becomes NAME and SYNOPSIS, %%BODY%% the help's sections.
# Help text: a first line "name: summary", "usage:" lines, then sections, each a paragraph
# ending with ':' followed by entries "  TERM  DESCRIPTION" (two or more spaces between).
set -euo pipefail
template=$1
help=$(cat)
[ -n "$help" ] || { echo "help_to_man.sh: no help text on standard input" >&2; exit 1; }
awk -v template="$template" '
  # Roman text for troff: backslashes, hyphens and a leading dot or quote made literal.
  function esc(s) {
    gsub(/\\/, "\\e", s); gsub(/-/, "\\-", s)
    if (s ~ /^[.\047]/) s = "\\&" s
    return s
  }
  # An entry: its first word in bold, the rest of the term as it is, then the description.
  function entry(line,    term, desc, at) {
    sub(/^ +/, "", line)
    if (match(line, /  +/)) {
      term = substr(line, 1, RSTART - 1); desc = substr(line, RSTART + RLENGTH)
    } else { term = line; desc = "" }
    at = index(term, " ")
    if (at) term = "\\fB" esc(substr(term, 1, at - 1)) "\\fR" esc(substr(term, at))
    else term = "\\fB" esc(term) "\\fR"
    out = out ".TP\n" term "\n" (desc == "" ? "" : esc(desc) "\n")
  }
  NR == 1 {
    name = $0; sub(/:.*/, "", name); summary = $0; sub(/^[^:]*: */, "", summary)
    head = ".SH NAME\n" esc(name) " \\- " esc(summary) "\n.SH SYNOPSIS\n"
    next
  }
  /^usage: / { sub(/^usage: +/, ""); out = ""; entry($0); head = head out; usage = 1; next }
  usage && /^ / { out = ""; entry($0); head = head out; next }
  /^$/ { usage = 0; para = ""; next }
  /^[^ ]/ {
    para = para (para == "" ? "" : " ") $0
    if (para ~ /:$/) {
      title = para; sub(/[,:].*/, "", title)
      body = body ".SH " toupper(esc(title)) "\n"
      if (para !~ /^[^ ]+:$/) body = body esc(para) "\n"
      para = ""
    }
    next
  }
  /^ / { out = ""; entry($0); body = body out; next }
  END {
    if (head == "" || body == "") { print "help_to_man.sh: not a help text" > "/dev/stderr"; exit 1 }
    while ((getline line < template) > 0) {
      if (line == "%%HEAD%%") printf "%s", head
      else if (line == "%%BODY%%") printf "%s", body
      else print line
    }
  }
' <<<"$help"
