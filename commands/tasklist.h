// Show Task List and Quit: the shell's task list.
#pragma once

// Brings the task list up beside the cursor, or starts it when it does not run.
void ShowTaskListWindow();

// Asks a running task list to close, waiting a bounded time for its answer.
void CloseTaskList();
