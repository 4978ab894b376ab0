# Test peer standing in for the live-scoring services and the 3x3 platform:
#   python3 live_peer.py <port> <scenario folder>
# Each post is answered by its action (the "Action:" line: GET, SET, CONFIG;
# "3x3" for a "data=" body): the n-th post of an action with the file
# "<action>-<n>.txt" of the folder, else "<action>.txt".
# A reply file may begin with a directive line:
#   "STATUS <code>"   answer with that HTTP status and the rest as the body
#   "DROP"            hang up without answering
#   "STALL"           send nothing for a long time
#   "TRUNCATE"        announce more than the rest and hang up after sending it
# Every body received is kept as "received-<k>-<action>.txt" (k counts from 1),
# and its Content-Type as "received-<k>-<action>.type".
# Posts carrying a proxy address (the peer used as a proxy) must carry basic
# proxy credentials equal to the file "proxy-credentials.txt" when it exists;
# otherwise they get 407.
import base64
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

folder = sys.argv[2]
counts = {}
received = {'n': 0}


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length') or 0))
        credentials = os.path.join(folder, 'proxy-credentials.txt')
        if self.path.startswith('http://') and os.path.exists(credentials):
            expected = open(credentials, 'rb').read().strip()
            given = self.headers.get('Proxy-Authorization', '')
            with open(os.path.join(folder, 'proxy-attempts.txt'), 'a') as f:
                f.write((given or '-') + '\n')
            if given != 'Basic ' + base64.b64encode(expected).decode():
                self.answer(407, b'proxy authentication required',
                            [('Proxy-Authenticate', 'Basic realm="office"')])
                return
        action = '3x3' if body.startswith(b'data=') else 'unknown'
        for line in body.split(b'\r\n'):
            if line.startswith(b'Action:'):
                action = line[7:].decode()
        counts[action] = counts.get(action, 0) + 1
        received['n'] += 1
        stem = os.path.join(folder, 'received-%d-%s' % (received['n'], action))
        with open(stem + '.txt', 'wb') as f:
            f.write(body)
        with open(stem + '.type', 'w') as f:
            f.write(self.headers.get('Content-Type', ''))
        name = os.path.join(folder, '%s-%d.txt' % (action, counts[action]))
        if not os.path.exists(name):
            name = os.path.join(folder, '%s.txt' % action)
        reply = open(name, 'rb').read() if os.path.exists(name) else b''
        first, _, rest = reply.partition(b'\n')
        directive = first.strip()
        if directive == b'DROP':
            self.close_connection = True
            self.connection.close()
            return
        if directive == b'STALL':
            time.sleep(30)
            return
        if directive == b'TRUNCATE':
            self.send_response(200)
            self.send_header('Content-Length', str(len(rest) + 1000))
            self.end_headers()
            self.wfile.write(rest)
            self.wfile.flush()
            self.close_connection = True
            self.connection.close()
            return
        if directive.startswith(b'STATUS '):
            self.answer(int(directive[7:]), rest)
            return
        self.answer(200, reply)


ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler).serve_forever()
