#!/bin/sh
# Serves the vendor web site with nginx in the foreground:
#   scripts/vendor-site.sh [ADDRESS [PORT [WORKDIR [PRIVATE_KEY.pem]]]]
# ADDRESS defaults to 127.0.0.1 and PORT to 80. The static tree is assembled in
# WORKDIR (a new temporary folder when not given) from vendor-site/ and the shipped
# data files, signed with PRIVATE_KEY.pem when given (see the README); nginx keeps its configuration, pid and logs there too (bug reports go to
# WORKDIR/bugreports.log). Stop it with Ctrl+C.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
address=${1:-127.0.0.1}
port=${2:-80}
work=${3:-$(mktemp -d -t tarnlook-vendor-site.XXXXXX)}
nginx=$(command -v nginx || echo /usr/sbin/nginx)

"$root/scripts/assemble-vendor-site.sh" "$work/site" ${4:+"$4"}
mkdir -p "$work/tmp"
case $address in *:*) listen="[$address]:$port" ;; *) listen="$address:$port" ;; esac
cat > "$work/nginx.conf" <<CONF
user root root;
pid $work/nginx.pid;
error_log $work/error.log notice;
events { worker_connections 64; }
http {
    access_log $work/access.log;
    client_body_temp_path $work/tmp/body;
    proxy_temp_path $work/tmp/proxy;
    fastcgi_temp_path $work/tmp/fastcgi;
    uwsgi_temp_path $work/tmp/uwsgi;
    scgi_temp_path $work/tmp/scgi;
    default_type application/octet-stream;
    server {
        listen $listen;
        server_name _;
        root $work/site;
        include $root/vendor-site/server.conf;
    }
}
CONF
echo "Serving the vendor site on http://$listen/ from $work" >&2
exec "$nginx" -p "$work" -c "$work/nginx.conf" -e "$work/error.log" -g 'daemon off; master_process off;'
