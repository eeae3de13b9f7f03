#!/bin/sh
# Checks of the documentation; run by CTest (see tests/CMakeLists.txt).
#   links SOURCE          every relative link of README.md, NEWS.md, firmware/README.md and
#                         docs/*.md leads to a file or folder that exists, and its #anchor to a
#                         heading of that file (as GitHub names headings)
#   flash SOURCE FLASH PAGE
#                         orb42-flash's manual (docs/orb42-flash.md), its manual page's source
#                         PAGE (as the build writes it from docs/man/orb42-flash.1.scd.in) and
#                         its --help name the same commands, the same options with the same
#                         value names, each for the same commands, and the same exit statuses
set -eu
mode=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/orb42-docs-XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The anchors of a Markdown file's headings, one a line: lower case, punctuation dropped,
# spaces to hyphens, "-1", "-2" after a repeated one. Headings in fenced code are not headings.
anchors() {
  awk '
    /^```/ { fenced = !fenced; next }
    fenced || !/^#+ / { next }
    {
      t = $0
      sub(/^#+ +/, "", t)
      sub(/ +#* *$/, "", t)
      t = tolower(t)
      gsub(/[]!-,.\/:-@[\\^`{-~]/, "", t)
      gsub(/ /, "-", t)
      a = t
      if (t in seen) a = t "-" seen[t]
      seen[t]++
      print a
    }' "$1"
}

# The relative links of a Markdown file, "LINE TARGET" one a line, outside code.
links() {
  awk '
    /^```/ { fenced = !fenced; next }
    fenced { next }
    {
      line = $0
      gsub(/`[^`]*`/, "", line)
      while (match(line, /\]\([^)]*\)/)) {
        target = substr(line, RSTART + 2, RLENGTH - 3)
        line = substr(line, RSTART + RLENGTH)
        sub(/ +"[^"]*"$/, "", target)
        if (target !~ /^(https?|mailto|ftp):/) print NR, target
      }
    }' "$1"
}

check_links() {
  count=0
  for doc in "$source/README.md" "$source/NEWS.md" "$source/firmware/README.md" "$source"/docs/*.md; do
    [ -f "$doc" ] || continue
    dir=$(dirname "$doc")
    name=${doc#"$source/"}
    links "$doc" >"$work/links"
    while read -r line target; do
      count=$((count + 1))
      path=${target%%#*}
      anchor=
      case $target in *"#"*) anchor=${target#*#} ;; esac
      if [ -n "$path" ]; then
        file=$dir/$path
        [ -e "$file" ] || { echo "$name:$line: no such file or folder: $target"; continue; }
      else
        file=$doc
      fi
      if [ -n "$anchor" ]; then
        [ -f "$file" ] && case $file in *.md) true ;; *) false ;; esac ||
          { echo "$name:$line: an anchor into a file that is not Markdown: $target"; continue; }
        anchors "$file" | grep -qxF "$anchor" ||
          echo "$name:$line: no heading makes the anchor #$anchor in ${file#"$source/"}: $target"
      fi
    done <"$work/links"
  done >"$work/broken"
  [ "$count" -gt 0 ] || fail "no link found: is $source the source tree?"
  [ ! -s "$work/broken" ] || fail "broken links:
$(cat "$work/broken")"
  echo "$count links lead where they say"
}

commands="list info update check"

# "OPTION[ VALUE] COMMAND" for each command an option applies to, from a list of commands
# ("info, update"; "all" or nothing: every command).
expand() {
  awk -v all="$commands" '
    {
      split($0, part, "\t")
      n = split(part[1], opts, ",")
      which = part[2]
      if (which == "" || which == "all") which = all
      gsub(/,/, " ", which)
      m = split(which, cmds, " ")
      for (i = 1; i <= n; i++) {
        o = opts[i]
        gsub(/^ +| +$/, "", o)
        for (j = 1; j <= m; j++) print o " " cmds[j]
      }
    }'
}

# From docs/orb42-flash.md: the commands its examples run, the options table and the exit
# statuses table.
manual_facts() {
  doc=$source/docs/orb42-flash.md
  awk '/^    orb42-flash [a-z]+/ { print $2 }' "$doc" | sort -u >"$work/manual.commands"
  awk -F'|' '
    /^## / { inside = ($0 == "## Options") }
    inside && /^\| *`-/ {
      lead = $2; cmds = $3
      out = ""
      while (match(lead, /`-[^`]*`/)) {
        o = substr(lead, RSTART + 1, RLENGTH - 2)
        lead = substr(lead, RSTART + RLENGTH)
        out = out (out == "" ? "" : ",") o
      }
      gsub(/^ +| +$/, "", cmds)
      print out "\t" cmds
    }' "$doc" | expand | sort -u >"$work/manual.options"
  awk -F'|' '
    /^## / { inside = ($0 == "## Exit status") }
    inside && /^\| [0-9]+ \|/ { gsub(/ /, "", $2); print $2 }' "$doc" | sort -u >"$work/manual.status"
}

# From the manual page: COMMANDS, OPTIONS (each one's commands in the parenthesis that begins
# its text), EXIT STATUS.
page_facts() {
  awk '
    /^# / { section = $0; next }
    section == "# COMMANDS" && /^\*[a-z]+\*/ { w = $0; sub(/^\*/, "", w); sub(/\*.*/, "", w); print w }
  ' "$page" | sort -u >"$work/page.commands"
  awk '
    function flush() {
      if (opts != "") print opts "\t" cmds
      opts = ""; cmds = ""
    }
    /^# / { flush(); section = $0; next }
    section != "# OPTIONS" { next }
    /^\*-/ {
      flush()
      line = $0
      while (match(line, /\*-[-a-zA-Z]+\*( _[^_]+_)?/)) {
        o = substr(line, RSTART, RLENGTH)
        line = substr(line, RSTART + RLENGTH)
        gsub(/[*_]/, "", o)
        opts = opts (opts == "" ? "" : ",") o
      }
      first = 1
      next
    }
    first && /^\t\(/ { c = $0; sub(/^\t\(/, "", c); sub(/\).*/, "", c); cmds = c }
    { first = 0 }
    END { flush() }
  ' "$page" | expand | sort -u >"$work/page.options"
  awk '
    /^# / { section = $0; next }
    section == "# EXIT STATUS" && /^\*[0-9]+\*$/ { gsub(/\*/, ""); print }
  ' "$page" | sort -u >"$work/page.status"
}

# From the program's help, in English: the commands of orb42-flash --help, each command's
# options (those of the program's own help apply to every command), the exit statuses.
help_facts() {
  "$flash" --lang en --help >"$work/help" || fail "$flash --help failed"
  awk '
    /^[A-Z][a-z ]*:$/ { section = $0; next }
    /^$/ { section = "" }
    section == "Commands:" && /^  [a-z]+ / { print $1 }
  ' "$work/help" | sort -u >"$work/help.commands"
  options_of() {
    awk '
      /^[A-Z][a-z ]*:$/ { section = $0; next }
      /^$/ { section = "" }
      section == "Options:" && /^  -/ {
        lead = substr($0, 3)
        sub(/  .*/, "", lead)
        gsub(/, /, ",", lead)
        print lead
      }' "$1"
  }
  options_of "$work/help" | sed 's/$/\tall/' | expand >"$work/help.options.all"
  for c in $(cat "$work/help.commands"); do
    "$flash" "$c" --lang en --help >"$work/help.$c" || fail "$flash $c --help failed"
    options_of "$work/help.$c" | sed "s/\$/\t$c/" | expand
  done | cat - "$work/help.options.all" | sort -u >"$work/help.options"
  awk '
    /^Exit status/ { inside = 1; next }
    /^$/ { inside = 0 }
    inside && /^  [0-9]+ / { print $1 }
  ' "$work/help" | sort -u >"$work/help.status"
}

# Compares one kind of fact across the three sources; each difference is said both ways.
compare() {
  kind=$1
  for a in manual page help; do
    for b in manual page help; do
      [ "$a" != "$b" ] || continue
      comm -23 "$work/$a.$kind" "$work/$b.$kind" | while read -r fact; do
        echo "$kind: in $(source_name "$a"), not in $(source_name "$b"): $fact"
      done
    done
  done
  [ -s "$work/manual.$kind" ] && [ -s "$work/page.$kind" ] && [ -s "$work/help.$kind" ] ||
    echo "$kind: none read from one of the three (manual $(wc -l <"$work/manual.$kind"), manual page $(wc -l <"$work/page.$kind"), --help $(wc -l <"$work/help.$kind"))"
}
source_name() {
  case $1 in
    manual) echo "docs/orb42-flash.md" ;;
    page) echo "the manual page ($page)" ;;
    help) echo "orb42-flash --help" ;;
  esac
}

check_flash() {
  manual_facts
  page_facts
  help_facts
  for kind in commands options status; do compare "$kind"; done >"$work/differences"
  [ ! -s "$work/differences" ] || fail "orb42-flash's manual, manual page and help differ:
$(cat "$work/differences")"
  echo "$(wc -l <"$work/help.commands") commands, $(wc -l <"$work/help.options") option uses," \
    "$(wc -l <"$work/help.status") exit statuses: the same in the manual, the manual page and --help"
}

case $mode in
  links) check_links ;;
  flash)
    flash=$3
    page=$4
    check_flash
    ;;
  *) fail "unknown mode $mode" ;;
esac
