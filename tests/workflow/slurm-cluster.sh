# A one-node Slurm cluster of plain processes, for tests: munged, slurmctld
# and slurmd, each with its own key, socket, ports, state and logs under one
# scratch folder, listening on the loopback address only. No systemd, no
# cgroups, no accounting database: Snakemake reads a job's state with
# scontrol when sacct has no accounting, so finished jobs are kept for an
# hour (MinJobAge). Every job that ends is written to the job completion log.
# Source it, then:
#   slurm_cluster_start DIR DAEMONS
#                              starts the daemons (munged, mungekey, slurmctld
#                              and slurmd in the folder DAEMONS), exports
#                              SLURM_CONF
#   slurm_cluster_stop         stops them by their process ids
#   slurm_cluster_jobs         the completion log: one "NAME STATE" a job
# The caller's EXIT trap calls slurm_cluster_stop, so that the daemons stop
# on a failure too.

slurm_cluster_pids=()

# A port nothing listens on now, on the loopback address.
slurm_free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# slurm_listening PORT: the addresses a socket listens on at PORT, as
# /proc/net/tcp gives them (hex, in host order: 0100007F is 127.0.0.1).
slurm_listening() {
    awk -v port="$(printf '%04X' "$1")" '$4 == "0A" { split($2, a, ":"); if (a[2] == port) print a[1] }' /proc/net/tcp /proc/net/tcp6
}

slurm_cluster_fail() {
    local log
    echo "slurm cluster: $*" >&2
    for log in "$slurm_dir"/log/*.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
    done
    return 1
}

slurm_cluster_write_conf() {
    local dir=$1 user=$2 ctld_port=$3 slurmd_port=$4 cpus memory
    cpus=$(nproc)
    # What the node offers, a little under what it has: slurmd refuses to
    # serve a node configured with more memory than it finds.
    memory=$(awk '/^MemTotal:/ { print int($2 / 1024 * 0.8) }' /proc/meminfo)
    cat > "$dir/slurm.conf" <<EOF
ClusterName=ostreltest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
SlurmUser=$user
SlurmdUser=$user
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd.pid
ProctrackType=proctrack/linuxproc
TaskPlugin=task/affinity
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
DefMemPerCPU=100
SchedulerType=sched/backfill
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/log/jobcomp.txt
MinJobAge=3600
MailProg=/bin/true
ReturnToService=2
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=debug Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
}

slurm_cluster_start() {
    slurm_dir=$1
    local daemons=$2 user ctld_port slurmd_port port address i
    user=$(id -un)
    mkdir -p "$slurm_dir"/{munge,state,spool,run,log}
    chmod 700 "$slurm_dir/munge"

    "$daemons/mungekey" --create --keyfile="$slurm_dir/munge/munge.key" --force
    chmod 600 "$slurm_dir/munge/munge.key"
    # --force: munged wants every folder above its socket open to all, and
    # the caller's scratch folder may be private.
    "$daemons/munged" --foreground --force --socket="$slurm_dir/munge/munge.socket" \
        --key-file="$slurm_dir/munge/munge.key" --pid-file="$slurm_dir/run/munged.pid" \
        --seed-file="$slurm_dir/munge/munged.seed" --log-file="$slurm_dir/log/munged.log" 2>/dev/null &
    slurm_cluster_pids+=($!)
    for i in $(seq 50); do
        [ -S "$slurm_dir/munge/munge.socket" ] && break
        sleep 0.1
    done
    [ -S "$slurm_dir/munge/munge.socket" ] || slurm_cluster_fail "munged did not start" || return 1

    ctld_port=$(slurm_free_port)
    slurmd_port=$(slurm_free_port)
    slurm_cluster_write_conf "$slurm_dir" "$user" "$ctld_port" "$slurmd_port"
    export SLURM_CONF=$slurm_dir/slurm.conf

    # In the foreground, so that $! is the daemon; it logs to stderr.
    "$daemons/slurmctld" -D -c -f "$SLURM_CONF" 2>"$slurm_dir/log/slurmctld.log" &
    slurm_cluster_pids+=($!)
    "$daemons/slurmd" -D -N localhost -f "$SLURM_CONF" 2>"$slurm_dir/log/slurmd.log" &
    slurm_cluster_pids+=($!)
    for i in $(seq 300); do
        sinfo -h -N -o '%T' 2>/dev/null | grep -qx idle && break
        sleep 0.2
    done
    [ "$(sinfo -h -N -o '%T' 2>/dev/null)" = idle ] || slurm_cluster_fail "the node is not idle: $(sinfo -N 2>&1)" || return 1
    for port in "$ctld_port" "$slurmd_port"; do
        for address in $(slurm_listening "$port"); do
            case $address in
                ??????7F) ;;
                *) slurm_cluster_fail "port $port listens on $address, not on a loopback address" || return 1 ;;
            esac
        done
    done
}

slurm_cluster_stop() {
    local pid i
    [ ${#slurm_cluster_pids[@]} -gt 0 ] || return 0
    # Jobs of a run that failed end with the cluster, not after it.
    if squeue -h -o %i 2>/dev/null | grep -q .; then
        scancel -u "$(id -un)" 2>/dev/null || true
        for i in $(seq 100); do
            squeue -h -o %i 2>/dev/null | grep -q . || break
            sleep 0.1
        done
    fi
    # slurmd first: it lets the controller know, then munged goes last.
    for ((i = ${#slurm_cluster_pids[@]} - 1; i >= 0; i--)); do
        pid=${slurm_cluster_pids[i]}
        { kill "$pid" && wait "$pid"; } 2>/dev/null || true
    done
    slurm_cluster_pids=()
}

slurm_cluster_jobs() {
    sed -n 's/.* Name=\([^ ]*\) JobState=\([^ ]*\) .*/\1 \2/p' "$slurm_dir/log/jobcomp.txt"
}
