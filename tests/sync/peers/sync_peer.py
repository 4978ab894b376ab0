# Test peer standing in for the online service: python3 sync_peer.py <port> <scenario folder>
# Each post is answered by stage (the message's "Stage:" line): the n-th post of
# a stage with the file "<stage>-<n>.txt" of the folder, else "<stage>.txt".
# A reply file holding only "DROP" makes the peer hang up without answering;
# one holding only "HANG" makes it keep the connection and never answer.
# Every message received is kept as "received-<k>-<stage>.txt" (k counts from 1).
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

folder = sys.argv[2]
counts = {}
received = {'n': 0}


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length') or 0))
        stage = 'unknown'
        for line in body.split(b'\r\n'):
            if line.startswith(b'Stage:'):
                stage = line[6:].decode()
        counts[stage] = counts.get(stage, 0) + 1
        received['n'] += 1
        with open(os.path.join(folder, 'received-%d-%s.txt' % (received['n'], stage)), 'wb') as f:
            f.write(body)
        name = os.path.join(folder, '%s-%d.txt' % (stage, counts[stage]))
        if not os.path.exists(name):
            name = os.path.join(folder, '%s.txt' % stage)
        reply = open(name, 'rb').read() if os.path.exists(name) else b'no reply scripted'
        if reply.strip() == b'HANG':
            time.sleep(3600)
            return
        if reply.strip() == b'DROP':
            self.close_connection = True
            self.connection.close()
            return
        self.send_response(200)
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler).serve_forever()
