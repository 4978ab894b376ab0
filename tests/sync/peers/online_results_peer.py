# Test peer standing in for the online results service:
#   python3 online_results_peer.py <port> <folder>
# Every post is kept as "request-<k>.txt" (its body) and "request-<k>.type"
# (its Content-Type). It is answered with "reply.txt" of the folder and the
# HTTP status in "status.txt" (200 when there is none); "DROP" in the reply
# makes the peer hang up without answering.
import os
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

folder = sys.argv[2]
received = {'n': 0}


def read(name, default=b''):
    path = os.path.join(folder, name)
    return open(path, 'rb').read() if os.path.exists(path) else default


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length') or 0))
        received['n'] += 1
        with open(os.path.join(folder, 'request-%d.txt' % received['n']), 'wb') as f:
            f.write(body)
        with open(os.path.join(folder, 'request-%d.type' % received['n']), 'w') as f:
            f.write(self.headers.get('Content-Type') or '')
        reply = read('reply.txt')
        if reply.strip() == b'DROP':
            self.close_connection = True
            self.connection.close()
            return
        self.send_response(int(read('status.txt', b'200').strip() or b'200'))
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler).serve_forever()
