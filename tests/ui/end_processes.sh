# Sourced by the Xvfb test scripts. end_processes PID...: ends the processes, the last
# given first (clients before their X server, so the program closes as at a logout);
# whatever is still running after ten seconds is killed, so that a program stuck while
# ending cannot hold a test until its time-out.
end_processes() {
  local p i alive
  local all=("$@")
  for ((i = ${#all[@]} - 1; i >= 0; i--)); do kill "${all[i]}" 2>/dev/null || true; done
  for _ in $(seq 100); do
    alive=0
    for p in "${all[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  for p in "${all[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
