// `vexlar studio PICTURE -o RESULT --no-open` in a folder: the address it prints and its
// exit status.
import { spawn } from 'node:child_process';

export function startStudio(vexlar, folder, picture, result) {
  const child = spawn(vexlar, ['studio', picture, '-o', result, '--no-open'], { cwd: folder });
  const address = new Promise((resolve, reject) => {
    let printed = '';
    child.stdout.on('data', (chunk) => {
      printed += chunk;
      const found = printed.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
      if (found) resolve(found[0]);
    });
    child.on('exit', (code) => reject(new Error(`vexlar studio exited with ${code}`)));
  });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return { child, address, exited };
}
