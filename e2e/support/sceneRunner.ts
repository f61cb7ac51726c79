// The end-to-end runner: Vitest's own, plus a description of the scene in every failed
// test's error, taken the moment the test fails (before its after-hooks end the shells and
// close the pages). A wait that ran out has described the scene already.
import { TestRunner, type RunnerTestCase } from 'vitest';
import { describeScene, SCENE_HEADING, setSceneTest } from './scene.ts';

export default class SceneRunner extends TestRunner {
  override onBeforeTryTask(test: Parameters<TestRunner['onBeforeTryTask']>[0]): void {
    super.onBeforeTryTask(test);
    setSceneTest(`${test.file?.name.replace(/^.*\//, '').replace(/\.test\.ts$/, '') ?? ''}--${test.name}`);
  }

  async onTaskFinished(test: RunnerTestCase): Promise<void> {
    const errors = test.result?.state === 'fail' ? test.result.errors : undefined;
    const error = errors?.at(-1);
    if (!error || errors?.some((e) => String(e.message ?? '').includes(SCENE_HEADING))) return;
    const scene = await describeScene();
    if (!scene) return;
    const message = String(error.message ?? '');
    error.message = `${message}\n${scene}`;
    // The JSON report and the printed failure both read the stack, which starts with the message.
    if (typeof error.stack === 'string') {
      error.stack = message && error.stack.includes(message) ? error.stack.replace(message, error.message) : `${error.stack}\n${scene}`;
    }
  }
}
