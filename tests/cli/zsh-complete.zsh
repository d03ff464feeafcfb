# Types "tavrin-list WORDS<TAB>" into an interactive zsh on a pseudo-terminal, with
# the completion found through fpath as an installed one is, and prints each match
# the completion offers, one a line (a folder with its "/").
# Environment: TAVRIN_WORDS (what is typed), TAVRIN_FPATH (the completions folder).
zmodload zsh/zpty || exit 1
zpty z zsh -f -i
zpty -w z 'PS1=; PS2=; RPS1='
zpty -w z 'fpath=($TAVRIN_FPATH $fpath); autoload -Uz compinit; compinit -u -D'
# Every match that fits what is typed is also printed as "<m>MATCH</m>".
zpty -w z 'compadd() {
  local -a m; local x
  builtin compadd -O m "$@"
  for x in $m; do x=${(Q)x}; [[ -d $x ]] && x=$x/; print -r -- "<m>$x</m>" >/dev/tty; done
  builtin compadd "$@"
}'
zpty -w z 'print -r -- "found: $_comps[tavrin-list] ST""ART"'
zpty -r z got '*START*' || exit 1
[[ $got == *'found: _tavrin-list START'* ]] || { print -u2 "not found where zsh looks"; exit 1; }
# Completion on a key of its own that says when it is done: zsh cuts a completion
# short when more input is already waiting, so nothing more is typed before that.
zpty -w z 'complete-and-tell() { zle complete-word; print -r -- "<D""ONE>" >/dev/tty }'
zpty -w z 'zle -N complete-and-tell; bindkey "^X" complete-and-tell'
zpty -n -w z "tavrin-list $TAVRIN_WORDS"$'\x18'
zpty -r z out '*<DONE>*' || exit 1
zpty -n -w z $'\x15'  # kill the line
zpty -d z
print -r -- ${out//$'\r'/}
